"""Scene objects as Python values, written out in the engine's scene-file format (see the top
of src/platform/script/SceneLoader.h). References to other objects are `Ref`s, turned into
paths from the file's roots when the file is written, so an object can be moved in the tree
without touching the fields that point at it."""

import json
import math


class Output:
    """Where the generators' text files go: written, or (check mode) compared with what is
    on disk, collecting the files that differ."""
    check = False
    stale = []

    @classmethod
    def write(cls, path, text):
        if cls.check:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                cls.stale.append(path)
            return
        with open(path, "w") as f:
            f.write(text)


class Ref:
    """A reference to an object (or to a component on it: the loader picks the component by
    the field's type)."""

    def __init__(self, obj):
        self.obj = obj


class Call:
    """One bound call of a button or slider event."""

    def __init__(self, target, method, arg=None, component=None):
        self.target, self.method, self.arg, self.component = target, method, arg, component


class Obj:
    def __init__(self, name, tag=None, layer=None, active=True, pos=None, rot=None, scale=None):
        self.name, self.tag, self.layer, self.active = name, tag, layer, active
        self.pos, self.rot, self.scale = pos, rot, scale
        self.parent = None
        self.children = []
        self.comps = []  # [type, {field: value}, enabled]
        self.prefab = None
        self.overrides = {}

    # ---- building ----
    def add(self, *children):
        for c in children:
            if c is None:
                continue
            c.parent = self
            self.children.append(c)
        return self

    def child(self, c):
        """Adds one child and returns it."""
        self.add(c)
        return c

    def comp(self, type_name, enabled=True, **fields):
        self.comps.append([type_name, fields, enabled])
        return self

    def get(self, type_name):
        for c in self.comps:
            if c[0] == type_name:
                return c[1]
        raise KeyError("%s has no %s" % (self.path(), type_name))

    def set(self, type_name, **fields):
        self.get(type_name).update(fields)
        return self

    def index_of(self, child):
        return self.children.index(child)

    def find(self, path):
        o = self
        for part in path.split("/"):
            o = next(c for c in o.children if c.name == part)
        return o

    def path(self):
        return self.name if self.parent is None else self.parent.path() + "/" + self.name

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


def prefab(path, name=None, **kw):
    o = Obj(name or path.rsplit("/", 1)[-1].split(".")[0], **kw)
    o.prefab = path
    return o


class Problems:
    def __init__(self):
        self.dropped = []

    def note(self, what):
        if what not in self.dropped:
            self.dropped.append(what)


def _num(v):
    if isinstance(v, float):
        r = round(v, 4)
        return int(r) if r == int(r) and abs(r) < 1e9 else r
    return v


def encode(v, schema=None, problems=None):
    if isinstance(v, Ref):
        return v.obj.path() if v.obj is not None else None
    if isinstance(v, Call):
        d = {"target": v.target.path(), "method": v.method}
        if v.component:
            d["component"] = v.component
        if v.arg is not None:
            d["arg"] = v.arg
        return d
    if isinstance(v, (list, tuple)):
        out = []
        for e in v:
            if isinstance(e, Call) and schema is not None and not _call_ok(e, schema, problems):
                continue
            out.append(encode(e, schema, problems))
        return out
    if isinstance(v, dict):
        return {k: encode(x, schema, problems) for k, x in v.items()}
    if isinstance(v, float):
        if not math.isfinite(v):
            raise ValueError("not a finite number")
        return _num(v)
    return v


def _call_ok(call, schema, problems):
    comps = [c for c in call.target.comps if schema.has(c[0])]
    if call.component:
        comps = [c for c in comps if c[0] == call.component]
    ok = any(call.method in schema.methods(c[0]) for c in comps)
    if not ok and problems is not None:
        problems.note("call %s.%s on %s" % (call.component or "?", call.method, call.target.path()))
    return ok


def obj_json(o, schema, problems):
    d = {}
    if o.prefab:
        d["prefab"] = o.prefab
    d["name"] = o.name
    if o.tag:
        d["tag"] = o.tag
    if o.layer is not None:
        d["layer"] = o.layer
    if not o.active:
        d["active"] = False
    for key, val in (("position", o.pos), ("rotation", o.rot), ("scale", o.scale)):
        if val is not None:
            d[key] = [_num(float(x)) for x in val]
    if o.prefab:
        if o.overrides:
            ov = {}
            for rel, desc in o.overrides.items():
                s = {}
                for k, v in desc.items():
                    if k == "components":
                        comps = {}
                        for t, fields in v.items():
                            if schema is not None and not schema.has(t):
                                problems.note("type " + t)
                                continue
                            comps[t] = {f: encode(x, schema, problems) for f, x in fields.items()
                                        if _field_ok(schema, problems, t, f, o)}
                        s["components"] = comps
                    else:
                        s[k] = encode(v)
                ov[rel] = s
            d["overrides"] = ov
    comps = []
    for t, fields, enabled in o.comps:
        if schema is not None and not schema.has(t):
            problems.note("type " + t)
            continue
        c = {"type": t}
        if not enabled:
            c["enabled"] = False
        for f, v in fields.items():
            if _field_ok(schema, problems, t, f, o):
                c[f] = encode(v, schema, problems)
        comps.append(c)
    if comps:
        d["components"] = comps
    if o.children:
        d["children"] = [obj_json(c, schema, problems) for c in o.children]
    return d


def _field_ok(schema, problems, t, f, o):
    if schema is None or f in schema.fields(t):
        return True
    problems.note("field %s.%s" % (t, f))
    return False


def check_tree(roots):
    """Sibling names must differ (the loader addresses objects by path)."""
    def visit(children, where):
        seen = set()
        for c in children:
            if c.name in seen:
                raise ValueError("two objects named %r under %s" % (c.name, where))
            seen.add(c.name)
            visit(c.children, c.path())
    visit(roots, "the scene root")


def write_scene(path, roots, header, schema=None, strict=False):
    check_tree(roots)
    problems = Problems()
    data = {"objects": [obj_json(r, schema, problems) for r in roots]}
    if problems.dropped and strict:
        raise SystemExit("%s: not in the sources: %s" % (path, ", ".join(problems.dropped)))
    text = "// " + "\n// ".join(header.strip().splitlines()) + "\n" + _dump(data) + "\n"
    Output.write(path, text)
    return problems


def _dump(v, indent=0):
    """Compact JSON: an object without children on one line, an object with children one
    key a line with its children below it."""
    pad = " " * (indent + 2)
    if isinstance(v, dict) and "children" in v:
        items = []
        for k, x in v.items():
            if k == "children":
                kids = ",\n".join(pad + "  " + _dump(c, indent + 4) for c in x)
                items.append('"children": [\n' + kids + "\n" + pad + "]")
            else:
                items.append(json.dumps(k) + ": " + json.dumps(x, separators=(", ", ": ")))
        return "{\n" + ",\n".join(pad + i for i in items) + "\n" + " " * indent + "}"
    if isinstance(v, dict) and "objects" in v:
        return '{"objects": [\n' + ",\n".join("  " + _dump(o, 2) for o in v["objects"]) + "\n]}"
    return json.dumps(v, separators=(", ", ": "))
