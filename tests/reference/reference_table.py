#!/usr/bin/env python3
"""An independent model of Tarvesk's arithmetic, in exact rational numbers.

It writes random, well-formed Tarvesk.ini files (GBK), computes the table
that the rules give for each, and compares it with what `tarvesk-table
--json` prints. The model shares no code with the program: every rounding
step is spelt out on Fractions.

usage: reference_table.py [--wine] TARVESK_TABLE [COUNT] [SEED]
With --wine, TARVESK_TABLE is the Windows build, run under Wine.
"""
import json
import math
import random
import re
import subprocess
import sys
import tempfile
from fractions import Fraction
from pathlib import Path

# ---- rounding to a binary significand ----------------------------------------

def round_to_bits(x: Fraction, bits: int) -> Fraction:
    """x rounded to `bits` significant bits, ties to even (normal range only)."""
    if x == 0:
        return x
    sign = -1 if x < 0 else 1
    m = abs(x)
    e = m.numerator.bit_length() - m.denominator.bit_length()
    if Fraction(2) ** e > m:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    scaled = m * scale
    q, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale

def extended(x: Fraction) -> float:
    """A product, quotient or sum: 64-bit significand first, then a double."""
    return float(round_to_bits(round_to_bits(x, 64), 53))

def ext_mul(a: float, b: float) -> float:
    return extended(Fraction(a) * Fraction(b))

def ext_div(a: float, b: float) -> float:
    return extended(Fraction(a) / Fraction(b))

def ext_add(a: float, b: float) -> float:
    return extended(Fraction(a) + Fraction(b))

def ext_sum(values):
    acc = Fraction(values[0])
    for v in values[1:]:
        acc = round_to_bits(acc + Fraction(v), 64)
    return float(round_to_bits(acc, 53))

# ---- the three conversions -------------------------------------------------------

NUMBER = re.compile(r"[\t\n\v\f\r ]*([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)(?:[eEdD]([+-]?[0-9]+))?")

def text_to_number(text: str) -> float:
    m = NUMBER.match(text)
    if not m:
        return 0.0
    value = float(m.group(2) + ("e" + m.group(3) if m.group(3) else ""))
    return -value if m.group(1) == "-" else value

def round_to_places(x: float, n: int) -> float:
    if x == 0 or math.isnan(x):
        return x
    negative = x < 0
    m = abs(x)
    p = float(10 ** abs(n))
    if n > 0:
        z = ext_add(ext_mul(m, p), 1e-12)
    elif n == 0:
        z = ext_add(m, 1e-12)
    else:
        z = ext_add(ext_div(m, p), 1e-12)
    i = float(math.floor(z))
    r = i + 1 if z - i >= 0.5 else i
    result = r if n == 0 else ext_div(r, p) if n > 0 else ext_mul(r, p)
    return -result if negative else result

def number_to_text(x: float) -> str:
    if x == 0:
        return "0"
    negative = x < 0
    exact = abs(Fraction(x))
    e = 0
    while exact >= 10:
        exact /= 10
        e += 1
    while exact < 1:
        exact *= 10
        e -= 1
    digits18 = math.floor(exact * 10 ** 17)            # the first 18 digits, truncated
    d17 = digits18 // 10 + (digits18 % 10 >= 5)
    if d17 == 10 ** 17:
        d17, e = 10 ** 16, e + 1
    d13 = d17 // 10 ** 4 + ((d17 // 1000) % 10 >= 5)
    if d13 == 10 ** 13:
        d13, e = 10 ** 12, e + 1
    digits = str(d13)
    if -4 <= e <= 12:
        if e >= 0:
            text = digits[: e + 1] + "." + digits[e + 1 :]
        else:
            text = "0." + "0" * (-e - 1) + digits
        text = text.rstrip("0").rstrip(".") if "." in text else text
    else:
        fraction = digits[1:].rstrip("0")
        text = digits[0] + ("." + fraction if fraction else "") + "e" + ("-" if e < 0 else "+") + "%03d" % abs(e)
    return ("-" if negative else "") + text

# ---- the table ------------------------------------------------------------------

BASES = ["养老基数", "医保基数", "生育基数", "工伤基数", "失业基数"]
RATES = ["养老.单位", "养老.个人", "医疗.单位", "医疗.个人", "生育.单位", "工伤.单位", "失业.单位", "失业.个人"]
# (rate key, base key) for the eight amounts, in TierAmounts order.
AMOUNTS = [("养老.单位", "养老基数"), ("养老.个人", "养老基数"), ("医疗.单位", "医保基数"),
           ("医疗.个人", "医保基数"), ("生育.单位", "生育基数"), ("工伤.单位", "工伤基数"),
           ("失业.单位", "失业基数"), ("失业.个人", "失业基数")]

def tier_row(bases, rates, kinds):
    a = {rate: round_to_places(ext_mul(text_to_number(bases.get(base, "")), text_to_number(rates.get(rate, ""))), 2)
         for rate, base in AMOUNTS}
    employer = [a["养老.单位"], a["医疗.单位"], a["生育.单位"], a["工伤.单位"], a["失业.单位"]]
    personal = [a["养老.个人"], a["医疗.个人"], a["失业.个人"]]
    t = number_to_text
    row = [None] * 23
    row[0], row[1], row[2] = bases.get("养老基数", ""), t(a["养老.单位"]), t(a["养老.个人"])
    row[4], row[5], row[6], row[7] = kinds[0], bases.get("医保基数", ""), t(a["医疗.单位"]), t(a["医疗.个人"])
    row[9], row[10], row[11] = kinds[1], bases.get("生育基数", ""), t(a["生育.单位"])
    row[13], row[14] = bases.get("工伤基数", ""), t(a["工伤.单位"])
    row[16], row[17], row[18] = bases.get("失业基数", ""), t(a["失业.单位"]), t(a["失业.个人"])
    row[20], row[21], row[22] = t(ext_sum(employer)), t(ext_sum(personal)), t(ext_sum(employer + personal))
    return row

HEADER0 = [None, "养老保险", None, None, None, "医疗", "保险", None, None, None, "生育", None, None,
           "工伤", "保险", None, None, "失业保险", None, None, "单位", "个人", "缴费"]
HEADER1 = ["基数", "单位交", "个人交", None, "险种", "基数", "单位交", "个人交", None, "险种", "基数", "单位交",
           None, "基数", "单位交", None, "基数", "单位交", "个人交", None, "小计", "小计", "合计"]

def expected_table(config):
    return [HEADER0, HEADER1,
            tier_row(config["一档基数"], config["一档费率"], ("1", "1")),
            tier_row(config["二档基数"], config["二档费率"], ("2", "1"))]

# ---- random files ------------------------------------------------------------------

def random_base(rng):
    kind = rng.random()
    if kind < 0.5:
        return str(rng.randint(1000, 40000))
    if kind < 0.85:
        return "%d.%02d" % (rng.randint(0, 99999), rng.randint(0, 99))
    if kind < 0.9:
        return "%d.%03d5" % (rng.randint(0, 999), rng.randint(0, 999))
    if kind < 0.95:
        return "%de%d" % (rng.randint(1, 99), rng.randint(0, 3))
    return rng.choice(["", "abc", "8000元", "-1500.5"])

def random_rate(rng):
    common = ["0.16", "0.08", "0.095", "0.09", "0.02", "0.008", "0.004", "0.005", "0.0045", "0.075",
              "0.105", "0.12", "0.015", "0.0048", "0.0032", "0.007", "0.002", "0.0016", "0.01", "0.1"]
    if rng.random() < 0.8:
        return rng.choice(common)
    return "0.%0*d" % (rng.randint(2, 5), rng.randint(0, 99999) % (10 ** rng.randint(2, 5)))

# Bases and rates whose product lands on the other side of the half cent
# when it is formed in plain double instead of the extended format, with the
# cents that the rules give.
SENSITIVE = [("13663.75", "0.02", "273.27"), ("39075", "0.007", "273.52"), ("6139", "0.075", "460.42"),
             ("24562.60", "0.075", "1842.19"), ("3807", "0.105", "399.74"), ("35105", "0.105", "3686.02"),
             ("18457", "0.015", "276.86")]

def random_config(rng, case):
    config = {}
    for tier in ("一档", "二档"):
        config[tier + "基数"] = {k: random_base(rng) for k in BASES if rng.random() > 0.03}
        config[tier + "费率"] = {k: random_rate(rng) for k in RATES if rng.random() > 0.03}
    # The first files hold each sensitive product once, in the pension's
    # employer amount of tier 1; later ones hold one in a random place.
    if case < len(SENSITIVE) or rng.random() < 0.3:
        base, rate, _ = SENSITIVE[case] if case < len(SENSITIVE) else rng.choice(SENSITIVE)
        rate_key, base_key = AMOUNTS[0] if case < len(SENSITIVE) else rng.choice(AMOUNTS)
        tier = "一档" if case < len(SENSITIVE) else rng.choice(("一档", "二档"))
        config[tier + "基数"][base_key] = base
        config[tier + "费率"][rate_key] = rate
    return config

def ini_bytes(config):
    lines = []
    for section, values in config.items():
        lines.append("[%s]" % section)
        lines += ["%s=%s" % kv for kv in values.items()]
    return ("\r\n".join(lines) + "\r\n").encode("gbk")

def main():
    args = sys.argv[1:]
    wine = args[:1] == ["--wine"]
    if wine:
        del args[0]
    tool = args[0]
    count = int(args[1]) if len(args) > 1 else 300
    seed = int(args[2]) if len(args) > 2 else 20261212
    rng = random.Random(seed)
    failures = 0
    # The model's own answer for the sensitive products, before any file.
    for base, rate, shown in SENSITIVE:
        model = number_to_text(round_to_places(ext_mul(text_to_number(base), text_to_number(rate)), 2))
        if model != shown:
            failures += 1
            print("model: %s x %s gives %s, expected %s" % (base, rate, model, shown))
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "Tarvesk.ini"
        for case in range(count):
            config = random_config(rng, case)
            path.write_bytes(ini_bytes(config))
            actual = json.loads(subprocess.run((["wine"] if wine else []) + [tool, "--json", str(path)], check=True,
                                               capture_output=True, timeout=120).stdout.decode("utf-8"))
            expected = expected_table(config)
            for r in range(4):
                for c in range(23):
                    if actual[r][c] != expected[r][c]:
                        failures += 1
                        print("case %d cell (%d,%d): got %r, expected %r; file: %s"
                              % (case, r, c, actual[r][c], expected[r][c], json.dumps(config, ensure_ascii=False)))
    print("reference: %d files, %d cells differ" % (count, failures))
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
