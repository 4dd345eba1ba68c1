"""Helpers shared by the Python tests.

Tests that need a fresh process (start-up, hosting, failure paths) run the
same interpreter in a subprocess with the environment of the build/bin
launcher, adjusted per case.
"""
import os
import subprocess
import sys
import tempfile

BUILD_DIR = os.environ.get("KAVRIN_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("KAVRIN_SOURCE_DIR", "")
PLATFORM_DIR = os.path.join(BUILD_DIR, "platform")
NETCORE_BASE = os.path.join(PLATFORM_DIR, "netcore")
NETCORE_DIR = os.path.join(NETCORE_BASE, "netcore2.0")
ASSEMBLY_BASE = os.path.join(PLATFORM_DIR, "assemblies")
HOST_LIBRARY = os.path.join(NETCORE_DIR, "libkavrin.embed.pellastrine.so")
VARIANTS_DIR = os.path.join(PLATFORM_DIR, "variants")

NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_kavrin"
ASSEMBLY_VAR = "NETCORE_WRAPPER_ASSEMBLY_DIR_kavrin"

# variables of the test controls that a case must not inherit by accident
_CONTROL_PREFIXES = ("KAVRIN_STANDIN_", "COREHOST_TRACE")


def clean_env(**changes):
    """The launcher's environment without test controls, with `changes`
    applied (a value of None removes the variable)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(_CONTROL_PREFIXES)}
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


class Result(object):
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(rc=%r, stdout=%r, stderr=%r)" % (self.returncode, self.stdout, self.stderr)


def run_python(code, env=None, timeout=120):
    """Runs `code` in a new interpreter process; returns its Result with
    stdout and stderr decoded as UTF-8 (carriage returns kept)."""
    proc = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env if env is not None else clean_env())
    out, err = proc.communicate(timeout=timeout)
    return Result(proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"))


def make_runtime_folder(host_library, parent=None, name="netcore2.0"):
    """A runtime folder (inside a new temporary base folder) holding links to
    the runtime's files and the given host library file (or none when
    `host_library` is None). Returns the base folder."""
    base = tempfile.mkdtemp(prefix="kavrin-netcore-", dir=parent)
    folder = os.path.join(base, name)
    os.mkdir(folder)
    for entry in os.listdir(NETCORE_DIR):
        if entry == "libkavrin.embed.pellastrine.so":
            continue
        os.symlink(os.path.join(NETCORE_DIR, entry), os.path.join(folder, entry))
    if host_library is not None:
        os.symlink(host_library, os.path.join(folder, "libkavrin.embed.pellastrine.so"))
    return base
