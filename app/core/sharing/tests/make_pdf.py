# Writes a small PDF for the tests: pages given as "text|rotate|cropbox" arguments after the output
# path, the first page with a link and the document with a one-item outline.
import sys

out = sys.argv[1]
pages = [a.split("|") for a in sys.argv[2:]]
objs = []

def add(body):
    objs.append(body)
    return len(objs)

catalog = add(None)
pages_id = add(None)
font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
kids = []
first_page = None
for text, rotate, crop in pages:
    stream = ("BT /F1 18 Tf 150 400 Td (%s) Tj ET" % text).encode()
    content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
    extra = b""
    if rotate != "0":
        extra += b" /Rotate " + rotate.encode()
    if crop:
        extra += b" /CropBox [" + crop.encode() + b"]"
    page = add(None)
    if first_page is None:
        first_page = page
        link = add(b"<< /Type /Annot /Subtype /Link /Rect [150 390 300 420] /Border [0 0 0] "
                   b"/A << /S /URI /URI (https://example.invalid/) >> >>")
        extra += b" /Annots [%d 0 R]" % link
    objs[page - 1] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R >> >> "
                      b"/Contents %d 0 R%s >>" % (pages_id, font, content, extra))
    kids.append(page)
outlines = add(None)
item = add(b"<< /Title (Start) /Parent %d 0 R /Dest [%d 0 R /Fit] >>" % (outlines, first_page))
objs[outlines - 1] = b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count 1 >>" % (item, item)
objs[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R >>" % (pages_id, outlines)
objs[pages_id - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))

data = bytearray(b"%PDF-1.4\n")
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for o in offsets:
    data += b"%010d 00000 n \n" % o
data += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, catalog, xref)
open(out, "wb").write(data)
