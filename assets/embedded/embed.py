#!/usr/bin/env python3
"""Writes PNG files as byte arrays in one C++ source: `const unsigned char <name>[]` and `<name>_size`."""
import os
import sys


def main():
    out_path, namespace, *pngs = sys.argv[1:]
    lines = ["// Generated from assets/embedded by embed.py; do not edit.", "#include <cstddef>", "",
             "namespace %s {" % namespace, ""]
    for png in pngs:
        name = os.path.splitext(os.path.basename(png))[0]
        with open(png, "rb") as f:
            data = f.read()
        if not data.startswith(b"\x89PNG"):
            sys.exit("embed.py: %s is not a PNG" % png)
        lines.append("extern const unsigned char %s[] = {" % name)
        for i in range(0, len(data), 20):
            lines.append("    " + ", ".join(str(b) for b in data[i:i + 20]) + ",")
        lines.append("};")
        lines.append("extern const std::size_t %s_size = %d;" % (name, len(data)))
        lines.append("")
    lines.append("}  // namespace %s" % namespace)
    tmp = out_path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main()
