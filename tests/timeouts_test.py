"""Every test of a build has a timeout, so that a test that blocks fails
within its time instead of holding up the whole run.

Usage: timeouts_test.py CTEST BUILD_DIR. Lists the tests of BUILD_DIR as
ctest sees them (the GoogleTest cases included) and names every test
without a positive TIMEOUT property."""

import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True, timeout=20)
    tests = json.loads(listing.stdout)["tests"]
    without = []
    for test in tests:
        timeouts = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not timeouts or float(timeouts[0]) <= 0:
            without.append(test["name"])
    if not tests:
        print("timeouts_test: ctest lists no tests in %s" % build, file=sys.stderr)
        return 1
    for name in without:
        print("no timeout: %s" % name, file=sys.stderr)
    if without:
        print("timeouts_test: %d tests without a timeout; give them TIMEOUT (set_tests_properties,"
              " or PROPERTIES TIMEOUT in gtest_discover_tests)" % len(without), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
