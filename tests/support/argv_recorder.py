#!/usr/bin/python3
"""Writes the arguments it was started with, as a JSON list, to the file
named by $VESKOR_ARGV_RECORD (written whole, then renamed into place)."""
import json
import os
import sys

record = os.environ["VESKOR_ARGV_RECORD"]
with open(record + ".tmp", "w") as f:
    json.dump(sys.argv[1:], f)
os.replace(record + ".tmp", record)
