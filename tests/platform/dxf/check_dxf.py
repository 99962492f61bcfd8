#!/usr/bin/python3
# Independent check of a DXF file written by the drawing database: ezdxf must read it, find
# no errors in its audit, and see the entities and records of the sample drawing. (ezdxf
# gives transparency as 1 - opacity; the drawing stores opacity.)
import sys

import ezdxf


def main(path, kind):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    problems = []
    for err in auditor.errors:
        problems.append("audit error: %s" % err.message)
    msp = doc.modelspace()
    if kind == "sample":
        counts = {}
        for e in msp:
            counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        want = {"LINE": 1, "LWPOLYLINE": 2, "CIRCLE": 1, "ARC": 1, "ELLIPSE": 1, "SPLINE": 1, "SOLID": 1,
                "HATCH": 1, "MTEXT": 1, "IMAGE": 1, "INSERT": 1, "PDFUNDERLAY": 1, "TEXT": 1, "POINT": 1, "POLYLINE": 2}
        if counts != want:
            problems.append("model space holds %s, expected %s" % (counts, want))
        layer = doc.layers.get("PDF_Geometry \u00e9")
        if layer.rgb != (200, 10, 30) or layer.dxf.lineweight != 50 or layer.dxf.linetype != "PDF Dashed":
            problems.append("layer properties %s %s %s" % (layer.rgb, layer.dxf.lineweight, layer.dxf.linetype))
        if abs(layer.transparency - 0.5) > 0.01:
            problems.append("layer transparency %s" % layer.transparency)
        if not doc.layers.get("Locked").is_locked() or not doc.layers.get("Locked").is_off():
            problems.append("layer Locked is not locked and off")
        style = doc.styles.get("PDF Arial Bold")
        if style.dxf.font != "arial.ttf" or style.get_extended_font_data() != ("Arial", False, True):
            problems.append("text style %s %s" % (style.dxf.font, style.get_extended_font_data()))
        if not doc.styles.get("ZYL romans").dxf.flags & 1:
            problems.append("shape-file style lost its flag")
        for e in msp:
            t = e.dxftype()
            if t == "LWPOLYLINE" and e.closed:
                pts = e.get_points("xyseb")
                if len(pts) != 4 or abs(pts[0][4] - 0.5) > 1e-12 or abs(pts[1][3] - 0.3) > 1e-12 or abs(e.dxf.elevation - 1.5) > 1e-12:
                    problems.append("polyline %s" % (pts,))
                if e.rgb != (1, 2, 3):
                    problems.append("polyline colour %s" % (e.rgb,))
            elif t == "LWPOLYLINE":
                if abs(e.dxf.const_width - 0.05) > 1e-12 or abs(e.dxf.extrusion.y - 0.7071067811865476) > 1e-9:
                    problems.append("tilted polyline width %s normal %s" % (e.dxf.const_width, e.dxf.extrusion))
            elif t == "LINE":
                if e.dxf.color != 3 or e.dxf.lineweight != 25 or e.dxf.linetype != "PDF Dashed" or e.dxf.ltscale != 2.5:
                    problems.append("line properties")
            elif t == "SPLINE":
                if e.dxf.degree != 3 or list(e.weights) != [1, 0.5, 2, 1] or len(e.knots) != 8:
                    problems.append("spline %s %s" % (list(e.weights), list(e.knots)))
            elif t == "HATCH":
                if e.dxf.pattern_name != "SOLID" or not e.dxf.solid_fill or len(e.paths) != 2 or abs(e.transparency - 0.75) > 0.01:
                    problems.append("hatch %s %s %d %s" % (e.dxf.pattern_name, e.dxf.solid_fill, len(e.paths), e.transparency))
                if e.rgb != (0, 0, 255):
                    problems.append("hatch colour %s" % (e.rgb,))
            elif t == "SOLID":
                if abs(e.transparency - 0.5) > 0.01:
                    problems.append("solid transparency %s" % e.transparency)
            elif t == "MTEXT":
                if e.dxf.style != "PDF Arial Bold" or e.dxf.char_height != 2.5 or e.dxf.attachment_point != 7:
                    problems.append("mtext %s %s %s" % (e.dxf.style, e.dxf.char_height, e.dxf.attachment_point))
                if e.text != "{\\fArial|b1;PDF} line\\Psecond \u00fc\u4e2d":
                    problems.append("mtext contents %r" % e.text)
                if abs(e.get_rotation() - 28.64788975654116) > 1e-6:
                    problems.append("mtext rotation %s" % e.get_rotation())
            elif t == "IMAGE":
                idef = e.image_def
                if idef is None or not idef.dxf.filename.endswith("image.png"):
                    problems.append("image definition %s" % idef)
                if "ACAD_IMAGE_DICT" not in doc.rootdict:
                    problems.append("no image dictionary")
            elif t == "INSERT":
                if e.dxf.name != "Glyph 0041" or e.dxf.xscale != 2 or len(doc.blocks.get("Glyph 0041")) != 2:
                    problems.append("block reference")
            elif t == "TEXT":
                if (e.dxf.text != "Room 12" or e.dxf.halign != 1 or e.dxf.valign != 2 or e.dxf.style != "PDF Arial Bold"
                        or abs(e.dxf.width - 0.8) > 1e-12 or tuple(e.dxf.extrusion) != (0, 0, -1)
                        or not e.dxf.align_point.isclose((-3, 2, 0)) or abs(e.dxf.rotation - 28.64788975654116) > 1e-9):
                    problems.append("text %s" % e.dxfattribs())
            elif t == "POINT":
                if tuple(e.dxf.location) != (4, 5, 6) or e.dxf.color != 1:
                    problems.append("point %s" % e.dxfattribs())
            elif t == "POLYLINE" and e.get_mode() == "AcDb2dPolyline":
                got = [(tuple(v.dxf.location)[:2], v.dxf.start_width, v.dxf.end_width, v.dxf.bulge) for v in e.vertices]
                if (got != [((0, 0), 0.1, 0.2, 0.5), ((10, 0), 0.2, 0.1, 0), ((10, 10), 0, 0, -1)] or not e.is_closed
                        or e.dxf.elevation.z != 2.5):
                    problems.append("2D polyline %s" % got)
            elif t == "POLYLINE":
                if [tuple(v.dxf.location) for v in e.vertices] != [(0, 0, 0), (1, 0, 1), (1, 1, 2)] or e.is_closed:
                    problems.append("3D polyline %s" % e.get_mode())
            elif t == "PDFUNDERLAY":
                d = e.get_underlay_def()
                if d is None or d.dxf.filename != "plans/plan.pdf" or d.dxf.name != "1":
                    problems.append("underlay definition %s" % d)
        # The solid (handle 1C) was moved to the bottom of the draw order.
        xdict = msp.block_record.get_extension_dict()
        order = list(xdict["ACAD_SORTENTS"].table.items()) if "ACAD_SORTENTS" in xdict else []
        if not order or order[0] != ("1C", "15"):
            problems.append("draw order %s" % (order[:2],))
        paper = doc.layouts.get("Layout1")
        if len(paper) != 1:
            problems.append("paper space holds %d entities" % len(paper))
    elif kind == "any":
        pass
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "any"))
