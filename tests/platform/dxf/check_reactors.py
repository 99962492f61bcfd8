#!/usr/bin/python3
# Independent check of the reactor groups of a DXF file: ezdxf reads it and finds no audit
# errors; every reactor group stands where DXF places it (right after the handle, before the
# owner and the first subclass marker) and names objects the file holds; each image names a
# reactor owned by the image and listed by the image's definition. Further arguments
# "HANDLE=R1,R2" require an object's reactors to be exactly those handles (ezdxf keeps them
# as a set, so their order is not checked here).
import sys

import ezdxf


def records(path):
    """The groups of every record of the TABLES, BLOCKS, ENTITIES and OBJECTS sections."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    pairs = [(int(lines[i].strip()), lines[i + 1].rstrip("\r")) for i in range(0, len(lines) - 1, 2)]
    out, current, section = [], None, None
    for code, value in pairs:
        if code == 0:
            if current is not None and section in ("TABLES", "BLOCKS", "ENTITIES", "OBJECTS"):
                out.append(current)
            current = [(code, value)]
        elif current is not None:
            current.append((code, value))
            if current[0][1] == "SECTION" and code == 2:
                section = value
    return out


def placement_problems(path):
    problems = []
    for rec in records(path):
        kind = rec[0][1]
        starts = [k for k, (c, v) in enumerate(rec) if c == 102 and v == "{ACAD_REACTORS"]
        if not starts:
            continue
        at = starts[0]
        if len(starts) > 1 or at != 2 or rec[1][0] not in (5, 105):
            problems.append("%s %s: the reactor group is not right after the handle" % (kind, rec[1][1]))
            continue
        end = at + 1
        while end < len(rec) and rec[end][0] == 330:
            end += 1
        if end >= len(rec) or rec[end] != (102, "}") or end == at + 1:
            problems.append("%s %s: the reactor group holds other groups or is empty" % (kind, rec[1][1]))
            continue
        rest = [c for c, v in rec[end + 1:]]
        if 330 not in rest or (100 in rest and rest.index(330) > rest.index(100)):
            problems.append("%s %s: the owner does not follow the reactor group" % (kind, rec[1][1]))
    return problems


def main(path, expectations):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    problems = ["audit error: %s" % err.message for err in auditor.errors]
    problems += placement_problems(path)
    db = doc.entitydb
    for handle, entity in db.items():
        for reactor in entity.get_reactors():
            if reactor not in db:
                problems.append("%s %s names the missing reactor %s" % (entity.dxftype(), handle, reactor))
    for image in doc.modelspace().query("IMAGE"):
        reactor = db.get(image.dxf.get("image_def_reactor_handle", "0"))
        definition = image.image_def
        if reactor is None or reactor.dxftype() != "IMAGEDEF_REACTOR":
            problems.append("image %s has no reactor" % image.dxf.handle)
        elif reactor.dxf.owner != image.dxf.handle:
            problems.append("image %s: its reactor is owned by %s" % (image.dxf.handle, reactor.dxf.owner))
        elif definition is None or reactor.dxf.handle not in definition.get_reactors():
            problems.append("image %s: its definition does not list its reactor" % image.dxf.handle)
    for expectation in expectations:
        handle, _, wanted = expectation.partition("=")
        entity = db.get(handle)
        got = entity.get_reactors() if entity is not None else None
        if got != sorted((h for h in wanted.split(",") if h), key=lambda h: int(h, 16)):
            problems.append("%s has the reactors %s, expected %s" % (handle, got, wanted))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
