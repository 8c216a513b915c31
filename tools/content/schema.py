"""Which component types the sources register and which fields and methods each declares,
read from src/ (the `Registry::Register<Cls>("Name")` calls and the `Describe` bodies), so the
scene generators can check what they write against the code without building it."""

import os
import re

REGISTER = re.compile(r'Register<\s*([\w:]+)\s*>\s*\(\s*"(\w+)"\s*\)')
# A function that takes a TypeBuilder: `void Foo::Describe(TypeBuilder<Foo>& t) {` or a helper.
FUNC = re.compile(r'(\w+)\s*\(\s*TypeBuilder<\s*([\w:]+)\s*>\s*&\s*(\w+)\s*\)\s*(?:const\s*)?\{')
NAME = re.compile(r'\.\s*(?:template\s+)?(field|property|method)\s*(?:<[^()]*?>)?\s*\(\s*"(\w+)"', re.S)
# a getter/setter pair declared through a macro, `SL_PROPERTY(Cls, Type, name)`
MACRO_PROP = re.compile(r'SL_\w*PROPERTY\s*\(\s*[\w:]+\s*,\s*[^;]*?,\s*(\w+)\s*\)')
BASE = re.compile(r'\.\s*(?:template\s+)?base\s*<\s*([\w:]+)\s*>')
REG_FUNC = re.compile(r'void\s+(Register\w*Components)\s*\(\s*\)\s*\{')
CALLS = re.compile(r'(Register\w*Components)\s*\(\s*\)')
HELPER = re.compile(r'(\w+)\s*(?:<[^()]*>)?\s*\(\s*(\w+)\s*\)')
# `TypeBuilder<Cls> b(info); Helper(b);` right after a registration
INLINE_BUILDER = re.compile(r'TypeBuilder<\s*([\w:]+)\s*>\s*(\w+)\s*\(\s*\w+\s*\)\s*;\s*(\w+)\s*\(\s*\2\s*\)')


def _body(text, start):
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
        i += 1
    return text[start:]


class Schema:
    def __init__(self, src_dir):
        self.types = {}  # registered name -> {"cls", "fields", "methods"}
        funcs = {}       # function name -> list of (class, body)
        registered = []  # (class, name, file)
        reg_funcs = {}   # RegisterXComponents -> (file, body)
        extra = []       # (class, helper) from inline builders
        for root, _, files in os.walk(src_dir):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
                text = re.sub(r"//[^\n]*", "", text)
                for m in FUNC.finditer(text):
                    body = _body(text, m.end() - 1)
                    funcs.setdefault(m.group(1), []).append((m.group(2).split("::")[-1], body, m.group(3)))
                for m in REGISTER.finditer(text):
                    registered.append((m.group(1).split("::")[-1], m.group(2), f))
                for m in REG_FUNC.finditer(text):
                    reg_funcs[m.group(1)] = (f, _body(text, m.end() - 1))
                for m in INLINE_BUILDER.finditer(text):
                    extra.append((m.group(1).split("::")[-1], m.group(3)))
        self._funcs = funcs

        def collect(cls, seen):
            fields, methods = set(), set()
            bodies = [b for (c, b, _) in funcs.get("Describe", []) if c == cls]
            bodies += [b for (c, h) in extra if c == cls for (_, b, _) in funcs.get(h, [])]
            for body in bodies:
                f2, m2 = self._scan(body, seen)
                fields |= f2
                methods |= m2
                for bm in BASE.finditer(body):
                    b = bm.group(1).split("::")[-1]
                    if b not in seen:
                        bf, bmeth = collect(b, seen | {b})
                        fields |= bf
                        methods |= bmeth
            return fields, methods

        # only what the program's two lists reach is registered at run time
        live, todo = set(), ["RegisterGameComponents", "RegisterPlatformComponents"]
        while todo:
            fn = todo.pop()
            if fn in live or fn not in reg_funcs:
                continue
            live.add(fn)
            todo += CALLS.findall(reg_funcs[fn][1])
        live_files = {reg_funcs[fn][0] for fn in live}
        for cls, name, f in registered:
            if f not in live_files:
                continue
            fields, methods = collect(cls, {cls})
            self.types[name] = {"cls": cls, "fields": fields, "methods": methods}

    def _scan(self, body, seen, depth=0):
        fields, methods = set(), set()
        for m in NAME.finditer(body):
            (methods if m.group(1) == "method" else fields).add(m.group(2))
        for m in MACRO_PROP.finditer(body):
            fields.add(m.group(1))
        if depth < 4:
            for hm in HELPER.finditer(body):
                name = hm.group(1)
                if name in ("Describe", "field", "property", "method", "base") or name not in self._funcs:
                    continue
                for (_, b, _) in self._funcs[name]:
                    f2, m2 = self._scan(b, seen, depth + 1)
                    fields |= f2
                    methods |= m2
        return fields, methods

    def has(self, type_name):
        return type_name in self.types

    def fields(self, type_name):
        return self.types.get(type_name, {}).get("fields", set())

    def methods(self, type_name):
        return self.types.get(type_name, {}).get("methods", set())


if __name__ == "__main__":
    import json
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    s = Schema(os.path.join(here, "..", "..", "src"))
    names = sys.argv[1:] or sorted(s.types)
    print(json.dumps({n: {"fields": sorted(s.fields(n)), "methods": sorted(s.methods(n))} for n in names if s.has(n)},
                     indent=1))
