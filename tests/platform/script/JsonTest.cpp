// JSON text as the library writes it: state dumps, replays and mesh keys are compared as text,
// so the writer must not differ from it in a byte (escapes, invalid UTF-8, number forms,
// empty containers, a key given twice).
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Value.h"

namespace sl {
namespace {

Value Sample() {
    Value o = Value::MakeObject();
    o["plain"] = "abc";
    o["quote\"key"] = "tab\there \"q\" back\\slash";
    o["ctl"] = std::string(
        "a\x01"
        "b\x7f"
        "c");
    o["utf8"] = "caf\xc3\xa9";
    o["bad"] = std::string(
        "x\xff"
        "y");
    Value nums = Value::MakeArray();
    for (double d :
         {0.0, -0.0, -3.0, 0.1, 1e-5, 1.5e300, -2.5e-300, 8.9e15, 9e15, 55.78333333333145, double(0.7f),
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        nums.push_back(d);
    o["nums"] = nums;
    o["empty"] = Value::MakeObject();
    o["none"] = Value::MakeArray();
    o["null"] = Value();
    o["t"] = true;
    Value nested = Value::MakeArray();
    nested.push_back(Value::MakeArray());
    Value inner = Value::MakeObject();
    inner["k"] = false;
    nested.push_back(inner);
    o["nested"] = nested;
    o["dup"] = Value(Value::Object{{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}});
    return o;
}

TEST(Json, WritesTheLibrarysText) {
    EXPECT_EQ(Sample().Dump(),
              R"({"plain":"abc","quote\"key":"tab\there \"q\" back\\slash","ctl":"a\u0001b)"
              "\x7f"
              R"(c","utf8":"café","bad":"x�y","nums":[0,0,-3,0.1,1e-05,1.5e+300,-2.5e-300,)"
              R"(8900000000000000,9e+15,55.78333333333145,0.699999988079071,null,null],"empty":{},"none":[],)"
              R"("null":null,"t":true,"nested":[[],{"k":false}],"dup":{"a":3,"b":2}})");
    Value small = Value::MakeObject();
    small["a"] = Value(Value::Array{Value(1), Value::MakeObject()});
    small["b"] = Value(Value::Object{{"c", Value("d")}});
    EXPECT_EQ(small.Dump(1), "{\n \"a\": [\n  1,\n  {}\n ],\n \"b\": {\n  \"c\": \"d\"\n }\n}");
    EXPECT_EQ(small.Dump(0), "{\n\"a\": [\n1,\n{}\n],\n\"b\": {\n\"c\": \"d\"\n}\n}");
}

TEST(Json, WrittenTextParsesBack) {
    Value v = Sample();
    v.asObject().pop_back();  // the repeated key is written once
    Value back;
    std::string err;
    ASSERT_TRUE(Value::Parse(v.Dump(2), back, err)) << err;
    EXPECT_EQ(back.Dump(), v.Dump());
}

}  // namespace
}  // namespace sl
