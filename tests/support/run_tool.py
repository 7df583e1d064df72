#!/usr/bin/python3
"""Runs one Linux program for a test that cannot wait for it itself.

    run_tool.py <marker file> <working folder> <program> [arguments...]

Programs under Wine can start Linux programs but get no handle to wait on;
this writes the exit status to <marker file> once the program has ended
(written whole, then renamed into place).
"""
import os
import subprocess
import sys

marker, cwd = sys.argv[1], sys.argv[2]
result = subprocess.run(sys.argv[3:], cwd=cwd or None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(marker + ".tmp", "w") as f:
    f.write(str(result.returncode))
os.replace(marker + ".tmp", marker)
