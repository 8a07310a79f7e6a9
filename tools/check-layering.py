#!/usr/bin/env python3
"""Fails when an include in src/ breaks the one-way layering of the folders.

  1. Outside a gui/ folder no file includes Qt Gui or Qt Widgets: <QtGui/...>, <QtWidgets/...>,
     the module headers <QtGui> and <QtWidgets>, or a bare header of either module (<QImage>,
     <QWidget>, <qpainter.h>, ...). The core library links Qt Core only, but Qt Core's include
     path would let such a header compile.
  2. The folders form layers, bottom up: text, marketplace, net, base, export, controls, pages,
     listings, history, alerts, the five features (keywords, hotitems, research, watch,
     wholesale), app. A file includes only its own folder and the layers below it; the features
     never include each other; pages (the readers of pages and files) include only text,
     marketplace and base; text includes only itself.
  3. src/controls holds widgets only: every file of it is under controls/gui.

Usage: check-layering.py SOURCE_ROOT [--qt-include DIR...]
       check-layering.py --self-test [--qt-include DIR...]

--qt-include names include directories of the Qt installation (the QtGui and QtWidgets
directories among them, or under them, give the bare header names); without it,
/usr/include/*/qt6 is searched.
"""

import argparse
import glob
import os
import re
import sys
import tempfile

FEATURES = ("keywords", "hotitems", "research", "watch", "wholesale")
# Bottom up; the features share one rank.
LAYERS = ("text", "marketplace", "net", "base", "export", "controls", "pages", "listings",
          "history", "alerts", FEATURES, "app")
RANK = {}
for rank, layer in enumerate(LAYERS):
    for name in layer if isinstance(layer, tuple) else (layer,):
        RANK[name] = rank
# Layers that may include only some of the layers below them.
ONLY = {"text": ("text",), "pages": ("text", "marketplace", "base", "pages")}
WIDGET_MODULES = ("QtGui", "QtWidgets")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def widget_headers(qt_includes):
    """The header names of Qt Gui and Qt Widgets, as a bare include would name them."""
    module_dirs = []
    for directory in qt_includes:
        if os.path.basename(os.path.normpath(directory)) in WIDGET_MODULES:
            module_dirs.append(directory)
        else:
            module_dirs.extend(
                os.path.join(directory, module)
                for module in WIDGET_MODULES
                if os.path.isdir(os.path.join(directory, module))
            )
    names = set()
    for directory in module_dirs:
        for entry in os.listdir(directory):
            if os.path.isfile(os.path.join(directory, entry)):
                names.add(entry)
    return names


def violations(source_root, bare_widget_headers):
    """Every include that breaks a rule, as "path:line: what" relative to source_root."""
    found = []
    src = os.path.join(source_root, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_root)
            parts = os.path.relpath(path, src).split(os.sep)
            layer = parts[0]
            in_gui = "gui" in parts[:-1]
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, header = match.groups()
                    where = "%s:%d: #include %s" % (relative, number, header)
                    top = header.split("/")[0]
                    if not in_gui and bracket == "<" and (
                        top in WIDGET_MODULES or header in bare_widget_headers
                    ):
                        found.append(where + ": Qt Gui or Widgets outside a gui/ folder")
                    if bracket != '"' or "/" not in header or top not in RANK:
                        continue
                    if layer not in RANK:
                        found.append(where + ": src/%s is no layer" % layer)
                    elif top in FEATURES and layer in FEATURES and top != layer:
                        found.append(where + ": feature %s includes feature %s" % (layer, top))
                    elif RANK[top] > RANK[layer]:
                        found.append(where + ": src/%s includes %s, a layer above it" % (layer, top))
                    elif layer in ONLY and top not in ONLY[layer]:
                        found.append(where + ": src/%s includes only %s" %
                                     (layer, ", ".join(ONLY[layer])))
                if layer == "controls" and not in_gui:
                    found.append(relative + ": src/controls holds widgets only (controls/gui)")
    return found


def self_test(bare_widget_headers):
    """Each rule catches what it should and lets the allowed includes pass."""
    tree = {
        "src/net/bad_gui.cpp": "#include <QtGui/QImage>\n",
        "src/net/bad_bare.cpp": "#include <QPainter>\n",
        "src/keywords/bad_widgets.h": "#  include <QWidget>\n",
        "src/keywords/bad_module.h": "#include <QtWidgets>\n",
        "src/keywords/bad_app.cpp": '#include "app/headless_services.h"\n',
        "src/controls/gui/bad_feature.h": '#include "keywords/keyword_tree.h"\n',
        "src/base/bad_feature.cpp": '#include "wholesale/wholesale_items_thread.h"\n',
        "src/hotitems/bad_sideways.cpp": '#include "keywords/listings_page_task.h"\n',
        "src/text/bad_above.h": '#include "marketplace/settings.h"\n',
        "src/pages/bad_net.cpp": '#include "net/page_fetch.h"\n',
        "src/listings/bad_up.cpp": '#include "research/related_search.h"\n',
        "src/controls/bad_logic.h": "#include <string>\n",
        "src/keywords/gui/good_gui.cpp": "#include <QPainter>\n#include <QtWidgets/QMenu>\n",
        "src/keywords/good_core.cpp": '#include <QString>\n#include "pages/keyword_tree.h"\n',
        "src/pages/good_reader.cpp": '#include "text/search.h"\n#include "base/category_tree_data.h"\n',
        "src/app/good_top.cpp": '#include "app/cli.h"\n#include "keywords/keyword_tree.h"\n',
        "src/net/good_comment.cpp": '// #include "app/cli.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for relative, text in tree.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        found = violations(root, bare_widget_headers)
    reported = {line.split(":")[0] for line in found}
    expected = {path for path in tree if "/bad_" in path}
    if reported != expected or len(found) != len(expected):
        print("check-layering self-test failed; reported:", file=sys.stderr)
        for line in found:
            print("  " + line, file=sys.stderr)
        print("expected one finding in each of: " + ", ".join(sorted(expected)), file=sys.stderr)
        return 1
    print("check-layering self-test: %d rules broken, %d found" % (len(expected), len(found)))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qt-include", action="extend", nargs="+", default=[])
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("source_root", nargs="?")
    args = parser.parse_args()
    qt_includes = args.qt_include or glob.glob("/usr/include/*/qt6")
    bare = widget_headers(qt_includes)
    if not bare:
        print("check-layering: no QtGui or QtWidgets headers found in: " +
              " ".join(qt_includes), file=sys.stderr)
        return 2
    if args.self_test:
        return self_test(bare)
    if not args.source_root:
        parser.error("SOURCE_ROOT is needed")
    found = violations(args.source_root, bare)
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print("check-layering: %d include(s) break the layering (see docs/architecture.md)" %
              len(found), file=sys.stderr)
        return 1
    print("check-layering: src/ keeps the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main())
