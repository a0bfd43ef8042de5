"""What a user sees of the installer module's dialogs under Wine: the
inspector (tests/wine/probe/inspect.cpp) reads a dialog of the running module
(caption, rectangles, extended style, each control's class and text); the
templates in src/res/dialogs.rc and a translation file say what it should
show.

Dialog texts of a translation are found by the CRC-32 of "$" + dialog name +
English text, string-table texts by the CRC-32 of "s" + English text; the
size entry of a dialog is the dialog's entry for the empty text."""
import os
import re
import zlib

import wine_driver as wine

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RESOURCES = os.path.join(SOURCE, "src", "res")
TRANSLATIONS = os.path.join(SOURCE, "examples", "translations")
LAYOUT_RTL = 0x400000  # WS_EX_LAYOUTRTL
SS_TYPE_MASK = 0x1F
SS_BITMAP = 0x0E


class Control:
    def __init__(self, fields):
        self.id = int(fields[0])
        self.cls = fields[1]
        self.rect = tuple(int(v) for v in fields[2].split())
        self.screen = tuple(int(v) for v in fields[3].split())
        self.visible = fields[4] == "1"
        self.style = int(fields[5], 16)
        self.text = unescape(fields[6])

    def width(self):
        return self.screen[2] - self.screen[0]

    def height(self):
        return self.screen[3] - self.screen[1]

    def __repr__(self):
        return f"{self.cls} {self.id} {self.text[:30]!r}"


class Window:
    """One inspection: caption, class, window and client rectangles in
    screen pixels, styles and the direct children in Z order."""

    def __init__(self, text):
        self.children = []
        for line in text.split("\n"):
            fields = line.split("\t")
            if fields[0] == "window":
                self.cls, self.caption = fields[1], unescape(fields[2])
            elif fields[0] in ("rect", "client"):
                setattr(self, fields[0], tuple(int(v) for v in fields[1].split()))
            elif fields[0] in ("style", "exstyle"):
                setattr(self, fields[0], int(fields[1], 16))
            elif fields[0] == "child":
                self.children.append(Control(fields[1:]))

    def width(self):
        return self.client[2] - self.client[0]

    def height(self):
        return self.client[3] - self.client[1]

    def mirrored(self):
        return bool(self.exstyle & LAYOUT_RTL)

    def control(self, control_id):
        for child in self.children:
            if child.id == control_id:
                return child
        return None


def unescape(text):
    """Resolves the escapes \\n \\r \\t \\" and \\\\ (of the inspector's output
    and of translation values); a backslash before anything else stays."""
    return re.sub(r'\\([nrt"\\])',
                  lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), text)


def caption_argument(caption):
    """The caption as the inspector takes it on its command line: ASCII,
    other UTF-16 units as \\uXXXX (Wine may not know the script in the Unix
    locale it decodes the command line with)."""
    utf16 = caption.replace("\\", "\\\\").encode("utf-16-le")
    units = [int.from_bytes(utf16[i:i + 2], "little") for i in range(0, len(utf16), 2)]
    return "".join(chr(u) if 32 <= u < 127 else f"\\u{u:04x}" for u in units)


def inspect(tools, caption, out, env=None, window_class="#32770", wait_ms=10000):
    """Reads the visible top-level window titled caption (exactly) of any
    process; the Window, or None when there was none within wait_ms."""
    if os.path.exists(out):
        os.remove(out)
    code, output = wine.run([tools.inspect, "--out=" + wine.win_path(out),
                             "--class=" + window_class, f"--wait={wait_ms}",
                             caption_argument(caption)], timeout=wait_ms / 1000 + 30, env=env)
    if code != 0 or not os.path.isfile(out):
        return None
    with open(out, encoding="utf-8") as f:
        return Window(f.read())


class Translation:
    """A translation file (a messages block) decoded from its code page:
    key -> value."""

    def __init__(self, language, codepage):
        self.entries = {}
        with open(os.path.join(TRANSLATIONS, language + ".txt"), "rb") as f:
            text = f.read().decode(codepage)
        for line in re.split(r"[\r\n]+", text):
            match = re.match(r'^([0-9a-f]{8})="(.*)"', line)
            if match and match.group(1) not in self.entries:
                self.entries[match.group(1)] = unescape(match.group(2))

    def lookup(self, kind, context, english):
        """The value for the English text, or None when there is none."""
        key = "%08x" % zlib.crc32((kind + context + english).encode("cp1252"))
        return self.entries.get(key)

    def dialog_text(self, dialog, english):
        return self.lookup("$", dialog, english)

    def string(self, english):
        value = self.lookup("s", "", english)
        return english if value is None else value

    def scale(self, dialog):
        """The dialog's size entry as (X, Y) percent; (100, 100) without."""
        value = self.lookup("$", dialog, "")
        if value is None or "*" not in value:
            return 100, 100
        x, y = value.split("*", 1)
        number = lambda s: int(re.match(r"\d*", s).group(0) or 0)
        return number(x), number(y)


def strings():
    """The English string table of src/res/strings.def: id -> text."""
    with open(os.path.join(RESOURCES, "strings.def")) as f:
        return {int(m.group(1)): unescape(m.group(2)) for m in
                re.finditer(r'^TAV_STRING\((\d+), "((?:[^"\\]|\\.)*)"\)', f.read(), re.M)}


def words(text):
    """The words of a text, markup tags removed: what a plain-text view of
    it shows, whatever the line breaks."""
    return re.sub(r"<[^>]*>", "", text).split()


class TemplateControl:
    def __init__(self, text, control_id, cls, style):
        self.text, self.id, self.cls, self.style = text, control_id, cls, style


def template(dialog):
    """(caption, [TemplateControl...]) of a dialog in src/res/dialogs.rc, in
    template order, the ids resolved from dialog_ids.h (-1 as the 16-bit
    65535 that the window reports)."""
    with open(os.path.join(RESOURCES, "dialog_ids.h")) as f:
        ids = {m.group(1): int(m.group(2)) for m in re.finditer(r"#define (\w+) (-?\d+)", f.read())}
    with open(os.path.join(RESOURCES, "dialogs.rc")) as f:
        rc = f.read()
    block = re.search(r"^" + re.escape(dialog) + r" DIALOG .*?^BEGIN$(.*?)^END$", rc, re.S | re.M)
    if block is None:
        raise ValueError(f"no dialog {dialog} in dialogs.rc")
    caption = re.search(r'^CAPTION "((?:[^"]|"")*)"', block.group(0), re.M).group(1)
    caption = caption.replace('""', '"')
    controls = []
    control = r'CONTROL\s+"((?:[^"]|"")*)"\s*,\s*([\w-]+)\s*,\s*"([^"]*)"\s*,\s*([^,]*),'
    for m in re.finditer(control, block.group(1)):
        name = m.group(2)
        control_id = int(name) if re.match(r"^-?\d+$", name) else ids[name]
        controls.append(TemplateControl(m.group(1).replace('""', '"'), control_id & 0xFFFF,
                                        m.group(3), m.group(4)))
    return caption, controls


def template_children(window, controls):
    """The window's children that come from the template, paired with their
    template controls in order: the children with a dialog id (windows the
    code adds without one are left out). None when ids or count differ."""
    children = [c for c in window.children if c.id != 0]
    if [c.id for c in children] != [t.id for t in controls]:
        return None
    return list(zip(controls, children))
