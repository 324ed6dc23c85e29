"""The demo's PHP builds: the registry the panel reads and, for each build, a
stand-in executable that answers the panel's probes: the module listing
("-m") and the capability checks ("-r"), from files beside it."""

import json
import os

from .common import write

STAND_IN = """#!/bin/sh
# A stand-in for PHP {version} in the demo: it lists the build's modules and
# answers the capability checks; it runs no PHP.
here=$(dirname "$0")
case "$1" in
  -m) cat "$here/modules" ;;
  -r) cat "$here/verdicts" ;;
  *) echo "PHP {version} (demo stand-in)" ;;
esac
"""

REQUIRED = ("ctype curl dom fileinfo filter hash iconv json mbstring openssl pcre pdo pdo_sqlite "
            "pdo_mysql pdo_pgsql mysqli phar session simplexml tokenizer xml xmlreader xmlwriter "
            "zip zlib").split()
COMMON = ("Core date libxml random readline Reflection SPL standard intl Zend OPcache pcntl posix "
          "sockets redis gd exif bcmath gmp sodium apcu xsl soap ftp bz2 calendar").split()

# name, version, where (the home's runtimes or a folder of the user's), variant,
# modules left out, extra modules, the capability checks that fail (by number)
BUILDS = [
    ("8.1", "8.1", "custom", None, {"pdo_pgsql", "zip", "intl", "redis"}, set(), set()),
    ("8.2", "8.2", "runtimes", None, set(), {"imagick"}, set()),
    ("8.3", "8.3", "runtimes", None, set(), {"xdebug"}, set()),
    ("8.4", "8.4", "runtimes", "debug", {"redis"}, {"xdebug"}, {1}),
]
CHECKS = 7  # the panel's capability checks; a build answers for all of them


def make_builds(demo, home):
    """Writes the stand-ins and the registry; returns the build versions in order."""
    builds = {}
    for name, version, where, variant, left_out, extra, failing in BUILDS:
        folder = (os.path.join(home, "runtimes", "php", name) if where == "runtimes"
                  else os.path.join(demo, "opt", f"php-{name}"))
        cli = os.path.join(folder, "bin", "php")
        fpm = os.path.join(folder, "sbin", "php-fpm")
        for program in (cli, fpm):
            write(program, STAND_IN.format(version=version), 0o755)
        modules = sorted((set(REQUIRED) | set(COMMON) | extra) - left_out, key=str.lower)
        # The panel examines the command-line executable.
        write(os.path.join(folder, "bin", "modules"),
              "[PHP Modules]\n" + "\n".join(modules) + "\n\n[Zend Modules]\nZend OPcache\n")
        write(os.path.join(folder, "bin", "verdicts"),
              "".join(f"{i}:{0 if i in failing else 1}\n" for i in range(CHECKS)))
        builds[name] = {"version": version, "fpm_binary": fpm, "cli_binary": cli,
                        "variant": variant, "user_registered": where == "custom"}
    write(os.path.join(home, "runtimes", "php-builds.json"), json.dumps({"builds": builds}, indent=1))
    return [build["version"] for build in builds.values()]
