"""Prints the id of every test case in the unittest modules named on the
command line (MODULE.CLASS.METHOD), one a line, so that CMake gives each its
own CTest entry. Run in the modules' folder; a module that does not import
fails the listing, and with it the configuration."""

import sys
import unittest


def cases(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from cases(test)
        else:
            yield test


def main(modules):
    sys.path.insert(0, ".")
    path = list(sys.path)
    loader = unittest.TestLoader()
    for module in modules:
        # A harness may have put another folder first, where a module of the
        # same name lives (tests/sim has a test_faults too): this folder's own.
        sys.path[:] = path
        found = list(cases(loader.loadTestsFromName(module)))
        broken = [test for test in found if test.id().startswith("unittest.loader.")]
        if broken or loader.errors:
            sys.stderr.write("%s: cannot be loaded\n%s" % (module, "".join(loader.errors)))
            return 1
        if not found:
            sys.stderr.write("%s: holds no test case\n" % module)
            return 1
        for test in found:
            print(test.id())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
