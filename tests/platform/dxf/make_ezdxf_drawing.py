#!/usr/bin/python3
# Writes a drawing with ezdxf (an independent writer) for the reader tests: one entity of
# each common kind, a block and a fit-point spline, in the DXF version given.
import sys

import ezdxf

doc = ezdxf.new(sys.argv[2], setup=True)
msp = doc.modelspace()
doc.layers.add("L1", color=3)
msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "L1", "color": 3})
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (1, 0), (1, 1)], format="xyseb", close=True)
msp.add_circle((5, 5), 2)
msp.add_arc((0, 0), 1, 10, 80)
msp.add_ellipse((0, 0), (2, 0, 0), 0.5)
msp.add_spline([(0, 0), (1, 2), (3, 2), (4, 0)])
msp.add_mtext("Hello\\Pworld", dxfattribs={"style": "OpenSans"})
hatch = msp.add_hatch(color=2)
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
block = doc.blocks.new("B1")
block.add_line((0, 0), (1, 0))
msp.add_blockref("B1", (3, 3))
msp.add_solid([(0, 0), (1, 0), (0, 1)])
doc.saveas(sys.argv[1])
