"""Configures and builds the project as a Windows user would, with only the compiler, Make, Python 3
and iconv to be found: no GoogleTest, no makensis, no zip. The tool must build all the same."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOLCHAIN = os.path.join(ROOT, "cmake", "mingw-w64-i686.cmake")
# Where CMake would find the host's programs: hidden from its searches, so that only the folder of
# chosen programs below offers any.
SYSTEM_PROGRAM_FOLDERS = ["/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin",
                          "/usr/games", "/usr/local/games"]


def program_folder(target):
    """A folder with the programs the build needs and no other: the MinGW-w64 tools, make, iconv
    and this Python."""
    os.makedirs(target)
    chosen = glob.glob("/usr/bin/i686-w64-mingw32-*") + [shutil.which("make"), shutil.which("iconv")]
    for path in chosen:
        os.symlink(path, os.path.join(target, os.path.basename(path)))
    os.symlink(os.path.realpath(sys.executable), os.path.join(target, "python3"))
    return target


class BareBuildTest(unittest.TestCase):
    def test_the_tool_builds_without_googletest_makensis_and_zip(self):
        with tempfile.TemporaryDirectory() as work:
            programs = program_folder(os.path.join(work, "programs"))
            build = os.path.join(work, "build")
            environment = dict(os.environ, PATH=programs + os.pathsep + os.environ["PATH"])
            configure = subprocess.run(
                ["cmake", "-S", ROOT, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN,
                 "-DCMAKE_IGNORE_PATH=" + ";".join(SYSTEM_PROGRAM_FOLDERS),
                 "-DFENRIK_GTEST_DIR=" + os.path.join(work, "no-googletest"), "-DFENRIK_WERROR=ON"],
                env=environment, capture_output=True, text=True)
            self.assertEqual(configure.returncode, 0, configure.stdout + configure.stderr)
            for note in ["the tests and the benchmark are left out", "zip not found: the ZIP package is left out",
                         "makensis not found: the installer is left out"]:
                self.assertIn(note, configure.stdout)

            built = subprocess.run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2)],
                                   env=environment, capture_output=True, text=True)
            self.assertEqual(built.returncode, 0, built.stdout[-4000:] + built.stderr[-4000:])
            with open(os.path.join(build, "bin", "fenrik.exe"), "rb") as program:
                self.assertEqual(program.read(2), b"MZ")
            self.assertFalse(os.path.exists(os.path.join(build, "CTestTestfile.cmake")), "no tests configured")


if __name__ == "__main__":
    unittest.main()
