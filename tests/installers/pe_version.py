#!/usr/bin/env python3
"""Prints the version resource of a Windows program, read with icoutils'
wrestool (a peer that knows nothing of our build):

    numbers=0.3.1.0 0.3.1.0
    FileVersion=0.3.1
    ProductVersion=0.3.1
    ...

The first line holds the numeric file and product versions."""
import struct
import subprocess
import sys

VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD


def align4(offset):
    return (offset + 3) & ~3


def read_block(data, offset):
    """One version-resource block: (key, value bytes, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_start:value_start + value_size]
    children = []
    child = align4(value_start + value_size)
    while child < end:
        block = read_block(data, child)
        children.append(block)
        child = align4(block[3])
    return key, value, children, end


def main():
    data = subprocess.run(["wrestool", "-x", "--raw", "-t", "16", sys.argv[1]],
                          check=True, capture_output=True).stdout
    if not data:
        sys.exit(f"{sys.argv[1]}: no version resource")
    key, fixed, children, _ = read_block(data, 0)
    if key != "VS_VERSION_INFO":
        sys.exit(f"{sys.argv[1]}: the version resource begins with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    if signature != VS_FIXEDFILEINFO_SIGNATURE:
        sys.exit(f"{sys.argv[1]}: no fixed file information")

    def numbers(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    print(f"numbers={numbers(file_ms, file_ls)} {numbers(product_ms, product_ls)}")
    for child_key, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for _, _, strings, _ in tables:
            for name, value, _, _ in strings:
                print(f"{name}={value.decode('utf-16-le').rstrip(chr(0))}")


if __name__ == "__main__":
    main()
