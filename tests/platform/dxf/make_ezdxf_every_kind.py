#!/usr/bin/python3
# Writes a drawing with ezdxf (an independent writer) that holds every common entity kind, in
# model space, paper space and a block, and the objects ezdxf adds to a drawing (groups,
# records, materials, visual styles, multiline styles), for the round-trip test.
import sys

import ezdxf

doc = ezdxf.new("R2013", setup=True)
msp = doc.modelspace()
doc.layers.add("T", color=5)
msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "T"})
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (1, 0), (1, 1)], format="xyseb", close=True)
msp.add_circle((5, 5), 2)
msp.add_arc((0, 0), 1, 10, 80)
msp.add_ellipse((0, 0), (2, 0, 0), 0.5)
msp.add_spline([(0, 0), (1, 2), (3, 2), (4, 0)])
msp.add_mtext("Hello\\Pworld")
hatch = msp.add_hatch(color=2)
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
msp.add_solid([(0, 0), (1, 0), (0, 1)])
msp.add_text("Hello", dxfattribs={"insert": (1, 2), "height": 2.5, "rotation": 30, "style": "OpenSans", "layer": "T",
                                  "width": 0.8, "oblique": 10})
msp.add_text("Centred", dxfattribs={"height": 1.5, "halign": 1, "valign": 2, "insert": (4, 4), "align_point": (4, 4),
                                    "extrusion": (0, 0, -1)})
msp.add_point((3, 4, 5), dxfattribs={"color": 1})
msp.add_polyline2d([(0, 0, 0.1, 0.2, 0.5), (1, 0, 0.2, 0.1, 0), (1, 1, 0, 0, -1)], format="xyseb", close=True,
                   dxfattribs={"elevation": (0, 0, 2.5)})
msp.add_polyline3d([(0, 0, 0), (1, 0, 1), (1, 1, 2)])
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 1)])
msp.add_leader([(0, 0), (1, 1), (2, 1)])
msp.add_xline((0, 0), (1, 1))
msp.add_ray((0, 0), (1, 0))
msp.add_trace([(0, 0), (1, 0), (1, 1), (0, 1)])
msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(3, 0)).render()
msp.add_mline([(0, 0), (5, 0), (5, 5)])
face = msp.add_polyface()
face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
msp.add_wipeout([(0, 0), (1, 0), (1, 1)])
msp.add_mesh()
block = doc.blocks.new("WITH ATTRIBUTES")
block.add_attdef("TAG", (0, 0))
block.add_polyline2d([(0, 0), (2, 0), (2, 2)])
block.add_text("in a block")
ref = msp.add_blockref("WITH ATTRIBUTES", (5, 5))
ref.add_attrib("TAG", "value", (5, 5))
msp.add_blockref("WITH ATTRIBUTES", (8, 8))
paper = doc.layout("Layout1")
paper.add_text("on paper", dxfattribs={"insert": (10, 10)})
paper.add_polyline3d([(0, 0, 0), (3, 0, 0)])
paper.add_point((1, 1))
group = doc.groups.new("G1")
group.extend([msp[0], msp[1]])
record = doc.rootdict.add_xrecord("MYDATA")
record.reset([(1, "text"), (40, 3.5)])
doc.saveas(sys.argv[1])
