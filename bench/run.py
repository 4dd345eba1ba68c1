"""Benchmark of the call path: each figure of kavrin.email beside the same
work done by a hand-written C extension (_kavrin_bench_baseline, bench/baseline.c)
calling the same interop entry on the same runtime, measured alternately in
this one process.

Run it through the build's launcher of the newest interpreter:

    build/bin/python3.11 bench/run.py [--reps N] [--scale F] [--no-import]

(or `cmake --build build --target bench`). It prints a table and writes the
same figures to <build>/bench/results.json.

Per figure: every repetition times a loop of n operations with
time.perf_counter_ns, for the module and the baseline in turn (the order
alternates), with the stand-in's call log emptied and the garbage collector
paused around each loop. The cost of the empty loop is measured the same way
and subtracted. The figure is the best repetition; the median is kept in the
JSON. The ratio is module / baseline (1.00: as fast as the hand-written limit);
"extra" is module - baseline, the module's own cost per operation in the unit.

Three figures are measured apart: the enumeration classes of the tree built
again as their modules build them, beside the same build through the enum
module's functional form (per class, best of several); the first use of a class of 2,000 static fields, in fresh
interpreters (the module binds its host's entries, the baseline resolves the
one entry it calls); and the import of the whole module tree beside a bare
interpreter start.
"""
import argparse
import datetime
import enum
import gc
import io
import json
import os
import platform
import statistics
import subprocess
import sys
import time
import uuid

BUILD = os.environ.get("KAVRIN_BUILD_DIR")
if not BUILD:
    sys.exit("run this through the build's launcher (build/bin/python3.X), which sets KAVRIN_BUILD_DIR")
sys.path.insert(0, os.path.join(BUILD, "bench"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "python"))

import kavrin.email as email  # noqa: E402  (starts the runtime and loads the host library)
import kavrin._probe as probe  # noqa: E402
import _kavrin_bench_baseline as bl  # noqa: E402
from support import call_log as probe_call_log  # noqa: E402  (the stand-in's call log)
from test_enums import tree_enumerations  # noqa: E402
from test_binding_root import script, write_new  # noqa: E402

STREAM_WRAPPER = email._wrpgen._interop._StreamWrapper
bl.bind(STREAM_WRAPPER, (io.RawIOBase, io.BufferedIOBase))
FIXTURE = probe.binding_module()
bl.bind_fixture(FIXTURE.OverloadSample, FIXTURE.SampleFlags, uuid.UUID)
bl.bind_imap(email.clients.IConnection, email.clients.imap.ImapMessageFlags)

LIST_ITEMS = 10000
BIG = 1 << 20


# ---- objects under test ------------------------------------------------------

def setup():
    generic = email._wrpgen._generic
    binding = probe.binding_module()
    msg = email.MailMessage()
    msg.subject = "Quarterly report"
    sender = email.MailAddress("someone@example.org")
    msg.from_address = sender
    sample = binding.OverloadSample("sample")
    sample.partner = binding.OverloadSample("partner")
    items = ["item%05d" % i for i in range(LIST_ITEMS)]
    ilist = probe.wrap_collection(probe.new_generic_collection(0, items), generic._IListWrapper_CBE911FC)
    lst = probe.wrap_collection(probe.new_generic_collection(0, items), generic._ListWrapper_CBE911FC)
    # a MailAddressCollection (a .NET List<MailAddress>) holding one address 10,000 times,
    # filled by one extend (.NET reads the Python list through the sequence callbacks)
    addrs = email.MailAddressCollection()
    addrs.extend([sender] * LIST_ITEMS)
    # a .NET MemoryStream in kavrin.email's own stream wrapper
    stream = probe.adopt(probe.new_stream_handle(b""), STREAM_WRAPPER)
    group = binding.GroupSample()
    # the IMAP client, a connection of an unregistered run-time type and a flags object
    script("WrpCs_EmailCli_9BD3F3DE.call_000_CreateConnection", "new:Kavrin.WrpGen.Testing.UnregisteredConnection")
    connection = email.clients.smtp.SmtpClient().create_connection()
    imap_flags = write_new("Kavrin.Email.Clients.Imap.ImapMessageFlags")
    return {
        "p": probe, "G": binding.GroupSample, "g": group, "marked": binding.OverloadSample(),
        "flags": binding.OverloadSample(), "sec": binding.SampleFlags.SECOND, "port": 993, "infos": [],
        "seq": 9, "guid": uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"), "nv": 7, "outlist": [5],
        "bl": bl, "imap": email.clients.imap.ImapClient(), "conn": connection, "iflags": imap_flags,
        "msg": msg, "vmsg": bl.View(msg, email.MailAddress), "MA": email.MailAddress,
        "S": binding.OverloadSample, "s": sample, "vs": bl.View(sample),
        "ilist": ilist, "vilist": bl.ListView(ilist, 0),
        "lst": lst, "vlst": bl.ListView(lst, 1),
        "addrs": addrs, "vaddrs": bl.ListView(addrs, 2, email.MailAddress),
        "stream": stream, "pystream": io.BytesIO(),
        "text": "some text", "name": "A. Person", "file": "message.eml", "yes": True,
        "when": datetime.datetime(2021, 3, 4, 5, 6, 7, 890123), "span": datetime.timedelta(days=1, seconds=2, microseconds=3),
        "ratio": 1.5, "mid": LIST_ITEMS // 2,
        "big_str": "x" * BIG, "big_bytes": b"y" * BIG,
    }


# Each case: key, label, module statement, baseline statement, loop length,
# the unit of the figure (ns per operation, or us per operation), goal.
# The baseline of attribute, len(), [] and for-loop syntax is a view
# object with the same slots over the wrapper's handle; the baseline of a
# call is a module function (METH_O, or METH_VARARGS | METH_KEYWORDS).
CASES = [
    ("str_get", "string property get (MailMessage.subject)", "msg.subject", "vmsg.subject", 20000, "ns", 1.3),
    ("str_get_fn", "  same, baseline as a METH_O function", "msg.subject", "bl.get_subject(msg)", 20000, "ns", 1.3),
    ("str_set", "string property set (MailMessage.subject)", "msg.subject = name", "vmsg.subject = name", 20000, "ns", 1.3),
    ("str_set_fn", "  same, baseline as a VARARGS|KEYWORDS function", "msg.subject = name", "bl.set_subject(msg, name)", 20000, "ns", 1.3),
    ("one_overload", "one-overload method (MailMessage.get_html_body_text)", "msg.get_html_body_text(yes)", "bl.get_html_body_text(msg, yes)", 20000, "ns", 1.3),
    ("one_overload_static", "one-overload static method (OverloadSample.stamp)", "S.stamp(ratio)", "bl.stamp(ratio)", 20000, "ns", 1.3),
    ("first_attempt", "first attempt: MailMessage.save(str), 000", "msg.save(file)", "bl.save_file(msg, file)", 20000, "ns", 1.3),
    ("last_attempt", "last attempt: save(Stream), 003, .NET stream wrapper", "msg.save(stream)", "bl.save_stream(msg, stream)", 20000, "ns", 1.3),
    ("last_attempt_py", "  same, an io.BytesIO (.NET drives it, kind 2)", "msg.save(pystream)", "bl.save_pystream(msg, pystream)", 20000, "ns", 1.3),
    ("first_of_four", "first of four attempts (describe(str))", "s.describe(text)", "bl.describe_text(s, text)", 20000, "ns", 1.3),
    ("last_of_four", "last of four attempts (describe(DateTime, TimeSpan))", "s.describe(when, span)", "bl.describe_when(s, when, span)", 20000, "ns", 1.3),
    ("last_of_17", "last of 17 constructors (GroupSample(str, int, str, I, enum))", "G(name, port, text, marked, sec)", "bl.group_new(G, name, port, text, marked, sec)", 20000, "ns", 1.3),
    ("last_of_28", "last of 28 attempts, named (GroupSample.add_flags)", "g.add_flags(connection=marked, message_info_set=infos, flags=flags, modification_sequence=seq)", "bl.add_flags(g, connection=marked, message_info_set=infos, flags=flags, modification_sequence=seq)", 20000, "ns", 1.3),
    ("imap_last_of_28", "last of 28 attempts, named (ImapClient.add_message_flags)", "imap.add_message_flags(connection=conn, message_info_set=infos, flags=iflags, modification_sequence=seq)", "bl.imap_add_flags(imap, connection=conn, message_info_set=infos, flags=iflags, modification_sequence=seq)", 20000, "ns", 1.3),
    ("one_of_1", "  same parameters, one attempt (GroupSample.mark_flags)", "g.mark_flags(connection=marked, message_info_set=infos, flags=flags, modification_sequence=seq)", "bl.mark_flags(g, connection=marked, message_info_set=infos, flags=flags, modification_sequence=seq)", 20000, "ns", 1.3),
    ("guid_arg", "Guid argument (uuid.UUID)", "p.bench_guid(guid)", "bl.echo_guid(guid)", 20000, "ns", 1.3),
    ("nullable_arg", "Nullable<Int32> argument", "p.bench_nullable(nv)", "bl.echo_nullable(nv)", 20000, "ns", 1.3),
    ("by_ref_out", "by-reference Int32 out-list", "p.bench_by_ref(outlist)", "bl.echo_by_ref(outlist)", 20000, "ns", 1.3),
    ("wrapped_result", "wrapped result (MailMessage.from_address: MailAddress)", "msg.from_address", "vmsg.from_address", 20000, "ns", None),
    ("wrapped_result_fn", "  same, baseline as a VARARGS function", "msg.from_address", "bl.get_from(msg, MA)", 20000, "ns", None),
    ("ilist_iter", "iterate IList<String>, 10,000 items", "for x in ilist: pass", "for x in vilist: pass", 20, "us", None),
    ("ilist_len", "len() of IList<String>", "len(ilist)", "len(vilist)", 20000, "ns", None),
    ("ilist_index", "IList<String>[i]", "ilist[mid]", "vilist[mid]", 20000, "ns", None),
    ("list_iter", "iterate List<String>, 10,000 items", "for x in lst: pass", "for x in vlst: pass", 20, "us", None),
    ("list_len", "len() of List<String>", "len(lst)", "len(vlst)", 20000, "ns", None),
    ("list_index", "List<String>[i]", "lst[mid]", "vlst[mid]", 20000, "ns", None),
    ("addrs_iter", "iterate MailAddressCollection, 10,000 MailAddress", "for x in addrs: pass", "for x in vaddrs: pass", 20, "us", None),
    ("addrs_len", "len() of MailAddressCollection", "len(addrs)", "len(vaddrs)", 20000, "ns", None),
    ("addrs_index", "MailAddressCollection[i]", "addrs[mid]", "vaddrs[mid]", 20000, "ns", None),
    ("big_str", "1 MB str argument (MailMessage.body = s)", "msg.body = big_str", "vmsg.body = big_str", 20, "us", None),
    ("big_bytes", "1 MB bytes argument (MailMessage.encrypt(b))", "msg.encrypt(big_bytes)", "bl.encrypt(msg, big_bytes)", 20, "us", None),
]


def make_loop(stmt, names):
    src = "def loop(n, %s):\n    for _ in range(n):\n        %s\n" % (", ".join(names), stmt)
    scope = {}
    exec(compile(src, "<bench %s>" % stmt, "exec"), scope)
    return scope["loop"]


def time_loop(loop, n, args):
    bl.clear_call_log()
    gc.collect()
    gc.disable()
    try:
        t0 = time.perf_counter_ns()
        loop(n, *args)
        t1 = time.perf_counter_ns()
    finally:
        gc.enable()
    return t1 - t0


def run_cases(ns, reps, scale, only):
    names = sorted(ns)
    args = [ns[k] for k in names]
    empty = make_loop("pass", names)
    results = []
    for key, label, mod_stmt, base_stmt, n, unit, goal in CASES:
        if only and key not in only:
            continue
        n = max(1, int(n * scale))
        mod = make_loop(mod_stmt, names)
        base = make_loop(base_stmt, names)
        # warm up (binds the entries, fills caches)
        for f in (mod, base, empty):
            time_loop(f, max(1, n // 10), args)
        m_t, b_t, e_t = [], [], []
        for r in range(reps):
            order = (mod, base) if r % 2 == 0 else (base, mod)
            for f in order:
                (m_t if f is mod else b_t).append(time_loop(f, n, args))
            e_t.append(time_loop(empty, n, args))
        e_best = min(e_t) / n
        div = 1000.0 if unit == "us" else 1.0

        def per_op(ts):
            return max(0.0, min(ts) / n - e_best) / div, max(0.0, statistics.median(ts) / n - e_best) / div

        m_best, m_med = per_op(m_t)
        b_best, b_med = per_op(b_t)
        ratio = m_best / b_best if b_best > 0 else float("inf")
        results.append({
            "key": key, "label": label.strip(), "module": mod_stmt, "baseline": base_stmt, "unit": unit + "/op",
            "loop": n, "reps": reps, "module_best": m_best, "module_median": m_med,
            "baseline_best": b_best, "baseline_median": b_med, "ratio": ratio, "goal": goal,
        })
        results[-1]["extra"] = m_best - b_best
        print_row(label, m_best, b_best, unit, ratio, goal)
    return results


def print_row(label, m, b, unit, ratio, goal):
    flag = ""
    if goal is not None:
        flag = "ok" if ratio <= goal else "over %.1fx" % goal
    print("%-54s %10.1f %10.1f %-6s %6.2f %9.1f  %s" % (label, m, b, unit + "/op", ratio, m - b, flag), flush=True)


def run_import(runs):
    exe = sys.executable
    env = dict(os.environ)
    cmds = {"import": [exe, "-c", "import kavrin.email"], "bare": [exe, "-c", "pass"]}
    times = {"import": [], "bare": []}
    for cmd in cmds.values():  # warm the file cache
        subprocess.run(cmd, env=env, check=True)
    for r in range(runs):
        for k in (("import", "bare") if r % 2 == 0 else ("bare", "import")):
            t0 = time.perf_counter_ns()
            subprocess.run(cmds[k], env=env, check=True)
            times[k].append(time.perf_counter_ns() - t0)
    imp = statistics.median(times["import"]) / 1e6
    bare = statistics.median(times["bare"]) / 1e6
    label = "import kavrin.email (fresh interpreter), median of %d" % runs
    print("%-54s %10.1f %10.1f %-6s %6.2f %9.1f  (vs a bare interpreter start)" % (label, imp, bare, "ms", imp / bare, imp - bare))
    return {
        "key": "import", "label": label, "unit": "ms", "runs": runs,
        "module_median": imp, "baseline_median": bare, "ratio": imp / bare, "import_only": imp - bare,
        "module_all": [t / 1e6 for t in times["import"]], "baseline_all": [t / 1e6 for t in times["bare"]],
    }


# A first use in a fresh interpreter: the module's first read of a static
# field of the fixture's 2,000-field catalogue class (its host binds all its
# entries), beside the baseline's resolving of that one entry and its call.
FIRST_USE = r"""
import sys, time
sys.path.insert(0, %r)
import kavrin.email, kavrin._probe as probe
import _kavrin_bench_baseline as bl
C = probe.binding_module().CatalogueSample
t0 = time.perf_counter_ns()
value = %s
print(time.perf_counter_ns() - t0, value)
"""


def run_first_use(runs):
    exe = sys.executable
    bench_dir = os.path.join(BUILD, "bench")
    sides = {"module": "C.TAG1999", "baseline": "bl.first_static()"}
    times = {k: [] for k in sides}
    values = set()
    for r in range(runs):
        for k in (("module", "baseline") if r % 2 == 0 else ("baseline", "module")):
            out = subprocess.run([exe, "-c", FIRST_USE % (bench_dir, sides[k])], check=True,
                                 stdout=subprocess.PIPE, universal_newlines=True).stdout.split()
            times[k].append(int(out[0]) / 1e3)
            values.add(out[1])
    if len(values) != 1:
        sys.exit("the baseline disagrees with the module: %r" % values)
    m, b = statistics.median(times["module"]), statistics.median(times["baseline"])
    label = "first use of a class of 2,000 statics, median of %d" % runs
    print("%-54s %10.1f %10.1f %-6s %6.2f %9.1f  (fresh interpreters)" % (label, m, b, "us", m / b, m - b))
    return {"key": "first_use_2000", "label": label, "unit": "us", "runs": runs, "module_median": m,
            "baseline_median": b, "ratio": m / b, "extra": m - b, "module_all": times["module"],
            "baseline_all": times["baseline"]}


def run_enum_classes(reps):
    """Every enumeration class of the tree built again as its module builds
    it (class, marker, built-ins), its class made by the runtime and by the
    enum module's functional form (best of `reps` each)."""
    tables = [(c.__name__, c.__module__, issubclass(c, enum.Flag), [(n, m._value_) for n, m in c.__members__.items()])
              for c in tree_enumerations()]
    ours, api = [], []
    for name, module, flag, pairs in tables:
        best = [float("inf"), float("inf")]
        for r in range(reps):
            for i in (0, 1):
                t0 = time.perf_counter_ns()
                probe.build_enum(name, module, flag, "Int64", pairs, i == 1)
                best[i] = min(best[i], (time.perf_counter_ns() - t0) / 1e3)
        ours.append(best[0])
        api.append(best[1])
    m, b = statistics.mean(ours), statistics.mean(api)
    slowest = min(a / o for a, o in zip(api, ours))
    label = "enumeration class built, mean of the tree's %d" % len(tables)
    print("%-54s %10.1f %10.1f %-6s %6.2f %9.1f  (baseline: through the enum module; least speed-up %.1fx)"
          % (label, m, b, "us", m / b, m - b, slowest))
    return {"key": "enum_class", "label": label, "unit": "us", "classes": len(tables), "module_mean": m,
            "baseline_mean": b, "ratio": m / b, "least_speedup": slowest, "module_all": ours, "baseline_all": api}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--reps", type=int, default=15, help="repetitions per figure (default 15)")
    ap.add_argument("--scale", type=float, default=1.0, help="scale the loop lengths")
    ap.add_argument("--import-runs", type=int, default=9, help="fresh interpreters per import figure (default 9)")
    ap.add_argument("--no-import", action="store_true", help="skip the import figure")
    ap.add_argument("--only", nargs="*", help="figure keys to run")
    ap.add_argument("--json", default=os.path.join(BUILD, "bench", "results.json"))
    opts = ap.parse_args()

    ns = setup()
    # the two sides must do the same work: compare their results once
    checks = [
        (ns["msg"].subject, ns["vmsg"].subject), (ns["msg"].subject, bl.get_subject(ns["msg"])),
        (ns["msg"].get_html_body_text(True), bl.get_html_body_text(ns["msg"], True)),
        (ns["msg"].save("f"), bl.save_file(ns["msg"], "f")),
        (ns["msg"].save(ns["stream"]), bl.save_stream(ns["msg"], ns["stream"])),
        (ns["msg"].save(ns["pystream"]), bl.save_pystream(ns["msg"], ns["pystream"])),
        (ns["s"].describe(ns["text"]), bl.describe_text(ns["s"], ns["text"])),
        (ns["s"].describe(ns["when"], ns["span"]), bl.describe_when(ns["s"], ns["when"], ns["span"])),
        (ns["S"].stamp(1.5), bl.stamp(1.5)),
        (ns["msg"].from_address, ns["vmsg"].from_address), (ns["s"].partner.name, ns["vs"].partner.name),
        (list(ns["ilist"]), list(ns["vilist"])), (list(ns["lst"]), list(ns["vlst"])),
        (len(ns["ilist"]), len(ns["vilist"])), (ns["lst"][7], ns["vlst"][7]),
        (len(ns["addrs"]), len(ns["vaddrs"])), (list(ns["addrs"]), list(ns["vaddrs"])),
        (ns["addrs"][7], ns["vaddrs"][7]), (type(ns["vaddrs"][7]), email.MailAddress),
        (ns["msg"].encrypt(b"k"), bl.encrypt(ns["msg"], b"k")),
        (probe.bench_guid(ns["guid"]), bl.echo_guid(ns["guid"])), (str(ns["guid"]), bl.echo_guid(ns["guid"])),
        (probe.bench_nullable(ns["nv"]), bl.echo_nullable(ns["nv"])),
        (probe.bench_nullable(None), bl.echo_nullable(None)),
    ]
    lists = ([], []), ([3], [3]), ([None], [None])
    for ours, theirs in lists:
        probe.bench_by_ref(ours)
        bl.echo_by_ref(theirs)
        checks.append((ours, theirs))
    # the stand-in logs every call: the two sides must have made the same calls
    bl.clear_call_log()
    ns["msg"].save(ns["stream"])
    ns["msg"].save(ns["pystream"])
    ns["msg"].encrypt(b"k")
    g, kw = ns["g"], {"connection": ns["marked"], "message_info_set": ns["infos"], "flags": ns["flags"],
                      "modification_sequence": ns["seq"]}
    ns["G"](ns["name"], ns["port"], ns["text"], ns["marked"], ns["sec"])
    g.add_flags(**kw)
    g.mark_flags(**kw)
    module_log = probe_call_log()
    bl.clear_call_log()
    bl.save_stream(ns["msg"], ns["stream"])
    bl.save_pystream(ns["msg"], ns["pystream"])
    bl.encrypt(ns["msg"], b"k")
    bl.group_new(ns["G"], ns["name"], ns["port"], ns["text"], ns["marked"], ns["sec"])
    bl.add_flags(g, **kw)
    bl.mark_flags(g, **kw)
    checks.append((module_log, probe_call_log()))
    for a, b in checks:
        if a != b:
            sys.exit("the baseline disagrees with the module: %r != %r" % (a, b))
    bl.clear_call_log()

    print("Python %s, %s; best of %d, empty loop subtracted; ratio = kavrin / hand-written C"
          % (platform.python_version(), platform.machine(), opts.reps))
    print("%-54s %10s %10s %-6s %6s %9s" % ("figure", "kavrin", "baseline", "unit", "ratio", "extra"))
    print("-" * 106)
    only = set(opts.only or ())
    results = run_cases(ns, opts.reps, opts.scale, only)
    by_key = {r["key"]: r for r in results}
    if "last_of_28" in by_key and "one_of_1" in by_key:
        q = by_key["last_of_28"]["module_best"] / by_key["one_of_1"]["module_best"]
        print("%-54s %38.2f  %s" % ("  last of 28 / the one-attempt call", q, "ok" if q <= 2 else "over 2x"))
    if not only or "enum_class" in only:
        results.append(run_enum_classes(max(3, opts.reps // 3)))
    if not only or "first_use_2000" in only:
        results.append(run_first_use(max(3, opts.import_runs // 2)))
    if not opts.no_import and (not only or "import" in only):
        results.append(run_import(opts.import_runs))

    os.makedirs(os.path.dirname(opts.json), exist_ok=True)
    with open(opts.json, "w") as f:
        json.dump({
            "python": platform.python_version(), "machine": platform.machine(),
            "time": datetime.datetime.now().isoformat(timespec="seconds"),
            "reps": opts.reps, "scale": opts.scale, "figures": results,
        }, f, indent=2)
    print("-" * 106)
    print("written: %s" % opts.json)


if __name__ == "__main__":
    main()
