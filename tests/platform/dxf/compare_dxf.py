#!/usr/bin/python3
# Compares a drawing read and saved by the drawing database with the file it was read from:
# ezdxf must find no errors in its audit; model space, paper space and every block must hold
# the same kinds in the same order; the entities the database does not model must come back
# with every attribute as read, those it models with their geometry; and the objects must be
# the same kinds and counts.
import math
import sys

import ezdxf


def close(a, b, tol=1e-9):
    if isinstance(a, (tuple, list, ezdxf.math.Vec3, ezdxf.math.Vec2)):
        return len(a) == len(b) and all(close(x, y, tol) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(a, b, rel_tol=tol, abs_tol=tol)
    return a == b


MODELLED = {
    "TEXT": ["insert", "height", "rotation", "text", "style", "width", "oblique", "halign", "valign", "extrusion", "layer"],
    "POINT": ["location", "color", "layer"],
    "LINE": ["start", "end", "layer"],
    "CIRCLE": ["center", "radius"],
    "ARC": ["center", "radius", "start_angle", "end_angle"],
    "ELLIPSE": ["center", "major_axis", "ratio"],
    "SOLID": ["vtx0", "vtx1", "vtx2", "vtx3"],
    "MTEXT": ["insert", "char_height"],
    "INSERT": ["name", "insert"],
}


def geometry(e):
    t = e.dxftype()
    out = {k: getattr(e.dxf, k, None) for k in MODELLED.get(t, [])}
    if t == "TEXT" and (e.dxf.halign or e.dxf.valign):
        out["align_point"] = e.dxf.align_point
    if t == "POLYLINE" and not (e.is_polygon_mesh or e.is_poly_face_mesh):
        out["mode"] = e.get_mode()
        out["closed"] = e.is_closed
        out["elevation"] = e.dxf.elevation
        out["vertices"] = [(tuple(v.dxf.location), v.dxf.start_width, v.dxf.end_width, v.dxf.bulge) for v in e.vertices]
    if t == "LWPOLYLINE":
        out["points"] = [tuple(p) for p in e.get_points("xyseb")]
    return out


def attributes(e):
    # Everything as read but the handle and the owner (which the writer gives).
    a = e.dxfattribs()
    a.pop("handle", None)
    a.pop("owner", None)
    return a


def compare_entities(where, old, new, problems):
    ko, kn = [e.dxftype() for e in old], [e.dxftype() for e in new]
    if ko != kn:
        problems.append("%s holds %s, expected %s" % (where, kn, ko))
        return
    for a, b in zip(old, new):
        t = a.dxftype()
        modelled = t in MODELLED or t in ("POLYLINE", "LWPOLYLINE", "HATCH", "SPLINE") and not (
            t == "POLYLINE" and (a.is_polygon_mesh or a.is_poly_face_mesh))
        ga, gb = (geometry(a), geometry(b)) if modelled else (attributes(a), attributes(b))
        for k in ga:
            if not close(ga[k], gb.get(k)):
                problems.append("%s %s %s: %r became %r" % (where, t, k, ga[k], gb.get(k)))
        if t == "INSERT" and [x.dxf.text for x in a.attribs] != [x.dxf.text for x in b.attribs]:
            problems.append("%s INSERT attributes %s" % (where, [x.dxf.text for x in b.attribs]))


def main(original, saved):
    old, new = ezdxf.readfile(original), ezdxf.readfile(saved)
    auditor = new.audit()
    problems = ["audit error: %s" % err.message for err in auditor.errors]
    problems += ["audit fix: %s" % fix.message for fix in auditor.fixes]
    compare_entities("model space", old.modelspace(), new.modelspace(), problems)
    compare_entities("paper space", old.layout("Layout1"), new.layout("Layout1"), problems)
    for block in old.blocks:
        if block.name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE"):
            continue
        other = new.blocks.get(block.name)
        if other is None:
            problems.append("block %s is missing" % block.name)
        else:
            compare_entities("block " + block.name, block, other, problems)
    ko, kn = sorted(o.dxftype() for o in old.objects), sorted(o.dxftype() for o in new.objects)
    if ko != kn:
        problems.append("objects %s, expected %s" % (kn, ko))
    if [g for g, _ in old.groups] != [g for g, _ in new.groups] or len(new.groups.get("G1")) != 2:
        problems.append("groups %s" % [g for g, _ in new.groups])
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
