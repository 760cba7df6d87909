#!/usr/bin/env python3
"""Builds a database template from its SQL script.

    mktemplate.py SCRIPT.sql OUTPUT.zdb
        Runs the script on a new SQLite database, checks it and moves it into
        place (the output is replaced only by a complete, checked file).

    mktemplate.py --copy-if-missing TEMPLATE.zdb TARGET.zdb
        Copies a template to a working database that does not exist yet (the
        kernel of a fresh installation); an existing one is left alone.
"""

import os
import shutil
import sqlite3
import sys


def build(script_path, out_path):
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    tmp = out_path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    con = sqlite3.connect(tmp)
    try:
        con.executescript(script)
        problems = con.execute("PRAGMA integrity_check").fetchall()
        if problems != [("ok",)]:
            raise RuntimeError("integrity check failed: %r" % problems)
        broken = con.execute("PRAGMA foreign_key_check").fetchall()
        if broken:
            raise RuntimeError("foreign key check failed: %r" % broken)
        # Every view must compile against the tables of its own database.
        for (name,) in con.execute("SELECT name FROM sqlite_master WHERE type = 'view'").fetchall():
            con.execute('SELECT * FROM "%s" LIMIT 0' % name)
        con.execute("VACUUM")
    finally:
        con.close()
    os.replace(tmp, out_path)


def copy_if_missing(template, target):
    if os.path.exists(target):
        return
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    tmp = target + ".tmp"
    shutil.copyfile(template, tmp)
    os.replace(tmp, target)


def main(argv):
    if len(argv) == 4 and argv[1] == "--copy-if-missing":
        copy_if_missing(argv[2], argv[3])
        return 0
    if len(argv) == 3:
        build(argv[1], argv[2])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
