#!/usr/bin/env python3
"""dialog_inspect.py without Wine: the inspector's output read back, captions
escaped for its command line, translation keys (the CRC-32 of kind, context
and English text), size entries, and the templates of dialogs.rc."""
import sys

import dialog_inspect as dialog
from checks import Tally

DUMP = ("window\t#32770\tK\\u00e4se \\\\ \\t\n"
        "rect\t10 20 310 220\n"
        "client\t13 42 307 217\n"
        "style\t0x94ca08c4\n"
        "exstyle\t0x00410101\n"
        "child\t65535\tStatic\t5 6 55 16\t300 48 250 58\t1\t0x50000000\t&Ziel\n"
        "child\t103\tRICHEDIT\t1 2 3 4\t5 6 7 8\t0\t0x40810844\tEins\\r\\nZwei \\\\ drei\\tvier\n")


def check(tally, name, got, wanted):
    tally.record(name, [] if got == wanted else [f"{got!r}, expected {wanted!r}"])


def main():
    tally = Tally("dialog_inspect")
    window = dialog.Window(DUMP)
    check(tally, "dump: caption unescaped, a backslash before another letter kept",
          window.caption, "K\\u00e4se \\ \t")
    check(tally, "dump: client size", (window.width(), window.height()), (294, 175))
    check(tally, "dump: mirrored from the extended style", window.mirrored(), True)
    area = window.control(103)
    check(tally, "dump: control by id, text unescaped",
          (area.cls, area.visible, area.text), ("RICHEDIT", False, "Eins\r\nZwei \\ drei\tvier"))
    label = window.children[0]
    check(tally, "dump: rectangles", (label.id, label.rect, label.width()),
          (65535, (5, 6, 55, 16), -50))

    check(tally, "caption argument: ASCII kept, backslash doubled, others as \\u",
          dialog.caption_argument("א b\\é"), "\\u05d0 b\\\\\\u00e9")
    check(tally, "caption argument: a character outside the BMP as two units",
          dialog.caption_argument("\U0001F600"), "\\ud83d\\ude00")

    german = dialog.Translation("de", "cp1252")
    hebrew = dialog.Translation("he", "cp1255")
    check(tally, "keys: string 125 Close", german.lookup("s", "", "Close"), "Schließen")
    check(tally, "keys: STARTDLG Install", german.dialog_text("STARTDLG", "Install"),
          "Installieren")
    check(tally, "keys: no entry", german.dialog_text("RENAMEDLG", "Install"), None)
    check(tally, "keys: untranslated string stays English", german.string("no such text"),
          "no such text")
    check(tally, "values: escaped quotes and line feeds",
          german.dialog_text("ASKNEXTVOL", "Insert a disk with this volume and press \"OK\" to try "
                             "again or press \"Cancel\" to break extraction"),
          "Legen Sie den Datenträger ein und drücken Sie \"OK\" oder brechen Sie mit "
          "\"Abbrechen\" ab")
    check(tally, "values: decoded from Windows-1255", hebrew.dialog_text("STARTDLG", "Cancel"),
          "ביטול")
    check(tally, "size entries", (german.scale("STARTDLG"), hebrew.scale("STARTDLG"),
                                  german.scale("NOSUCHDLG")), ((130, 115), (110, 110), (100, 100)))
    check(tally, "layout entry",
          (german.dialog_text("LTR", "LTR"), hebrew.dialog_text("LTR", "LTR")), ("LTR", "RTL"))

    caption, controls = dialog.template("STARTDLG")
    check(tally, "template: caption", caption, "Kestro self-extracting archive")
    check(tally, "template: ids in order, -1 as 65535",
          [c.id for c in controls], [105, 65535, 101, 102, 103, 65535, 104, 65535, 1, 2])
    check(tally, "template: texts", [c.text for c in controls if c.text],
          ["&Destination folder", "Bro&wse...", "Installation progress", "Install", "Cancel"])
    caption, controls = dialog.template("ASKNEXTVOL")
    check(tally, "template: a control over two lines with doubled quotes", controls[4].text,
          "Insert a disk with this volume and press \"OK\" to try again or press \"Cancel\" to "
          "break extraction")
    check(tally, "strings: C escapes", dialog.strings()[127],
          "Errors encountered while performing the operation\nLook at the information window for "
          "more details")
    check(tally, "words: markup gone, line breaks ignored",
          dialog.words("<ul><li>Press <b>Install</b> now.</li><br>\r\nThen"),
          ["Press", "Install", "now.", "Then"])

    paired = dialog.template_children(dialog.Window(
        "".join(f"child\t{c.id}\tX\t0 0 1 1\t0 0 1 1\t1\t0x0\t\n" for c in controls) +
        "child\t0\tPanel\t0 0 1 1\t0 0 1 1\t1\t0x0\t\n"), controls)
    check(tally, "template children: a window without id left out", len(paired or []),
          len(controls))
    check(tally, "template children: a different order is refused",
          dialog.template_children(dialog.Window(
              "".join(f"child\t{c.id}\tX\t0 0 1 1\t0 0 1 1\t1\t0x0\t\n"
                      for c in reversed(controls))), controls), None)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
