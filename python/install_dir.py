"""Prints the directory, under the installation prefix given as the only
argument, where this interpreter finds packages: the first directory of
its search path that lies under the prefix (Debian's dist-packages for
/usr/local, the user's site-packages for ~/.local), else the standard
site-packages under the prefix, which then has to be named in PYTHONPATH
(the second line of output says so)."""
import os
import site
import sys
import sysconfig


def searched():
    paths = list(sys.path)
    if site.ENABLE_USER_SITE:
        # Searched once it exists, which the installation makes it.
        paths.append(site.getusersitepackages())
    paths.extend(site.getsitepackages())
    return [os.path.realpath(p) for p in paths if p and os.path.isabs(p)]


def main():
    prefix = os.path.realpath(os.path.expanduser(sys.argv[1]))
    for path in searched():
        # <prefix>/lib/..., so that /usr does not take /usr/local's.
        if (path.startswith(prefix + os.sep) and os.path.relpath(path, prefix).startswith("lib" + os.sep)
                and path.endswith(("site-packages", "dist-packages"))):
            print(path)
            print("searched")
            return
    print(sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix}))
    print("not searched")


main()
