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

// Files are read by a quick reader that leaves anything unusual to the library: both must give
// the same values, and bad text the library's error.
TEST(Json, ReadsFilesAsTheLibraryDoes) {
    struct Case {
        const char* text;
        const char* values;  // compact text of what was read, or nullptr: refused
    };
    const Case cases[] = {
        {" [ true , false , null ] /* end */ // last", "[true,false,null]"},
        {"// a comment ended by a carriage return\r{\"a\": 1}", R"({"a":1})"},
        {R"({"s": "q\" b\\ s\/ \n\t", "u": "\u00e9\ud83d\ude00", "raw": "café"})",
         R"({"s":"q\" b\\ s/ \n\t","u":"é😀","raw":"café"})"},
        {R"([0, -0, -0.0, 1.5e3, 2E-2, 18446744073709551615, -9223372036854775808, 123456789012345678])",
         "[0,0,0,1500,0.02,1.8446744073709552e+19,-9.223372036854776e+18,1.2345678901234568e+17]"},
        {R"({"a": 1, "a": 2, "e": {}, "f": []})", R"({"a":2,"e":{},"f":[]})"},
        {R"(["\udc00"])", nullptr},
        {R"(["\ud800x"])", nullptr},
        {"[1, 2,]", nullptr},
        {R"({"a": 1} x)", nullptr},
        {"/* open", nullptr},
        {"", nullptr},
        {R"({"a": 01})", nullptr},
        {"{\"a\": \"tab\there\"}", nullptr},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
         "]]]]]]]]]]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         nullptr},
    };
    for (const Case& c : cases) {
        Value v;
        std::string err;
        bool ok = Value::Parse(c.text, v, err);
        if (!c.values) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_FALSE(err.empty()) << c.text;
        } else {
            ASSERT_TRUE(ok) << c.text << ": " << err;
            EXPECT_EQ(v.Dump(), c.values) << c.text;
        }
    }
}

}  // namespace
}  // namespace sl
