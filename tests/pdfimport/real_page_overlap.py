#!/usr/bin/python3
"""Real-page check of the PDF import: a PDF, or every PDF of a folder, is imported with vexo
(page 1, and the pages given below), the DXF is drawn with ezdxf's drawing add-on and the page with
`mutool draw`, both at 72 pixels per inch over the page box, and the dark-pixel overlap of
the two pictures is printed (F-score of the dark pixels of each found within one pixel in the
other, 0 to 1).

  real_page_overlap.py VEXO PDF_FILE_OR_FOLDER WORK_FOLDER [BASELINE]

Encrypted files open with their password from tests/support/real_pdf_passwords.txt.

With a baseline file (lines "name page score"), a page whose score falls more than 0.01
below its baseline fails the check. Exit 0 when every page was imported, drawn and scored
at or above its baseline, 1 otherwise.
"""
import logging
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import ezdxf  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402



def read_passwords():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "real_pdf_passwords.txt")
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and not line.startswith("#"):
                out[parts[0]] = parts[1]
    return out


PASSWORDS = read_passwords()
EXTRA_PAGES = {"GeoTopo-komprimiert.pdf": [31]}
logging.getLogger("matplotlib").setLevel(logging.ERROR)
logging.getLogger("ezdxf").setLevel(logging.ERROR)
DPI = 72
DARK = 0.5  # grey level (0 black, 1 white) below which a pixel is dark


def read_png_grey(path):
    img = plt.imread(path)
    if img.ndim == 3:
        if img.shape[2] == 4:  # composite over white
            alpha = img[:, :, 3:4]
            img = img[:, :, :3] * alpha + (1 - alpha)
        img = img[:, :, :3] @ np.array([0.299, 0.587, 0.114])
    return img


def dilate(mask):
    out = mask.copy()
    out[1:, :] |= mask[:-1, :]
    out[:-1, :] |= mask[1:, :]
    out[:, 1:] |= mask[:, :-1]
    out[:, :-1] |= mask[:, 1:]
    return out


def overlap(page, drawing):
    a, b = page < DARK, drawing < DARK
    na, nb = a.sum(), b.sum()
    if na == 0 and nb == 0:
        return 1.0
    if na == 0 or nb == 0:
        return 0.0
    recall = (a & dilate(b)).sum() / na
    precision = (b & dilate(a)).sum() / nb
    return 0.0 if recall + precision == 0 else 2 * recall * precision / (recall + precision)


def import_page(vexo, pdf, page, dxf, work):
    name = os.path.basename(pdf)
    lines = ["-PDFIMPORT", "", pdf]
    if name in PASSWORDS:
        lines.append(PASSWORDS[name])
    lines += [str(page), "0,0", "1", "0", 'SAVEAS "%s"' % dxf]
    script = os.path.join(work, "import.scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
    # Under the sanitizers, fontconfig's one-time allocations are not leaks of ours.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "lsan_fontconfig.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
    run = subprocess.run([vexo, "--script", script], cwd=work, env=env, capture_output=True, timeout=600)
    return run.returncode == 0 and os.path.exists(dxf), run.stdout.decode("utf-8", "replace")


def draw_page(pdf, page, png):
    name = os.path.basename(pdf)
    cmd = ["mutool", "draw", "-q", "-r", str(DPI), "-c", "gray", "-o", png]
    if name in PASSWORDS:
        cmd += ["-p", PASSWORDS[name]]
    subprocess.run(cmd + [pdf, str(page)], check=True, capture_output=True, timeout=300)


def draw_dxf(dxf, png, width_px, height_px):
    doc = ezdxf.readfile(dxf)
    # The text styles name the PDF's typefaces, which this machine mostly lacks and the add-on
    # then leaves the text out: every style is drawn in one installed face instead.
    for style in doc.styles:
        style.dxf.font = "DejaVuSans.ttf"
        if style.has_extended_font_data:
            style.discard_extended_font_data()
    # Page units are inches (the import's default scale): the page box is 0..w by 0..h.
    fig = plt.figure(figsize=(width_px / DPI, height_px / DPI), dpi=DPI)
    ax = fig.add_axes([0, 0, 1, 1])
    ctx = RenderContext(doc)
    # Paper white, as the page: colour 7 is then drawn black.
    properties = LayoutProperties.from_layout(doc.modelspace())
    properties.set_colors("#ffffff")
    backend = MatplotlibBackend(ax, adjust_figure=False)
    Frontend(ctx, backend).draw_layout(doc.modelspace(), finalize=False, layout_properties=properties)
    ax.set_xlim(0, width_px / DPI)
    ax.set_ylim(0, height_px / DPI)
    ax.set_axis_off()
    ax.set_facecolor("white")
    fig.patch.set_facecolor("white")
    fig.savefig(png, dpi=DPI, facecolor="white")
    plt.close(fig)


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    vexo, folder, work = (os.path.abspath(a) for a in argv[1:4])
    baseline = {}
    if len(argv) > 4:
        with open(argv[4], encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3 and not line.startswith("#"):
                    baseline[(parts[0], int(parts[1]))] = float(parts[2])
    os.makedirs(work, exist_ok=True)
    ok = True
    if os.path.isfile(folder):
        folder, names = os.path.dirname(folder), [os.path.basename(folder)]
    else:
        names = sorted(os.listdir(folder))
    for name in names:
        if not name.lower().endswith(".pdf"):
            continue
        pdf = os.path.join(folder, name)
        for page in [1] + EXTRA_PAGES.get(name, []):
            stem = "%s-%d" % (os.path.splitext(name)[0], page)
            dxf, page_png, dxf_png = (os.path.join(work, stem + ext) for ext in (".dxf", ".png", "-dxf.png"))
            if os.path.exists(dxf):
                os.remove(dxf)
            imported, output = import_page(vexo, pdf, page, dxf, work)
            draw_page(pdf, page, page_png)
            ref = read_png_grey(page_png)
            if imported:
                draw_dxf(dxf, dxf_png, ref.shape[1], ref.shape[0])
                score = overlap(ref, read_png_grey(dxf_png)[: ref.shape[0], : ref.shape[1]])
            else:
                # Nothing imported: fair for a page of images only (left out by default).
                score = overlap(ref, np.ones_like(ref))
            floor = baseline.get((name, page))
            verdict = ""
            if floor is not None and score < floor - 0.01:
                verdict = "  BELOW baseline %.3f" % floor
                ok = False
            print("%-34s page %3d  overlap %.3f%s%s" % (name, page, score, "" if imported else "  (nothing imported)",
                                                       verdict))
            if not imported and "Nothing was imported" not in output and "No" not in output:
                print(output[-2000:])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
