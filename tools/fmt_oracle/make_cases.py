#!/usr/bin/env python3
"""Builds the oracle tables of the number-formatting engine with gfortran.

usage: make_cases.py <output folder>     (writes edit_format_cases.txt and list_read_cases.txt)

Formatting table, one case a line:  <kind> <hex bits> <descriptor> [<field>]
  kind i = 64-bit integer (bits two's complement), 4 = 4-byte real, 8 = 8-byte real.
Read table, one case a line:  r<kind> <length> <status> <hex bits of the result> |<text>|
  kind i = int32, j = int64, 4, 8; the target starts as the marker value the program sets.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20261216)


def bits8(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def bits4(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def from_bits8(b):
    return struct.unpack('<d', struct.pack('<Q', b))[0]


def from_bits4(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


INT_DESCS = ['I0', 'I1', 'I2', 'I3', 'I5', 'I10', 'I11', 'I12', 'I20', 'I5.3', 'I10.4', 'I4.4',
             'I5.0', 'I3.0', 'I0.3', 'I20.19', 'I6.6', 'I1.0', 'I0.0']

REAL_DESCS = [
    'F10.3', 'F12.3', 'F8.2', 'F5.2', 'F4.2', 'F3.1', 'F2.0', 'F1.0', 'F5.0', 'F15.7', 'F20.10',
    'F40.20', 'F0.2', 'F0.3', 'F0.0', 'F0.7', '1PF10.3', '-1PF10.3', '2PF12.4', '-3PF12.2',
    'E15.7', 'E12.7', 'E13.7', 'E11.4', 'E9.2', 'E15.7E2', 'E15.7E3', 'E10.3E1', 'E20.12E4',
    '1PE15.7', '1PE15.7E2', '1PE12.4', '2PE15.7', '-1PE15.7', '0PE15.7', '3PE12.4', '-2PE12.4',
    'ES12.4', 'ES15.7', 'ES10.3E3', 'ES9.2', 'ES25.16', 'ES12.4E1',
    'EN12.4', 'EN12.2', 'EN15.7', 'EN12.3E3', 'EN9.1',
    'D15.7', 'D25.16', '1PD25.16', '1PD15.7', 'D10.3',
    'G15.7', 'G15.8', 'G10.3', 'G12.5', 'G8.1', 'G15.7E2', 'G15.7E3', 'G24.16', 'G6.2',
    '1PG15.7E2', '1PG15.8E2', '1PG15.7', '1PG13.6', '1PG24.16E3', '1PG10.3', '2PG15.7',
    '-1PG15.7', 'G4.1', 'G5.1', 'G3.1', 'E10.0', '1PE10.0', 'G10.0', 'ES10.0', 'EN10.0', 'F1.1',
]

# Descriptors that get every value; the others get a sample.
MAIN_DESCS = ['1PG15.7E2', '1PG15.8E2', 'G15.7', 'F12.3', 'F10.3', 'E15.7', 'ES12.4', '1PE15.7E2',
              'EN12.4', 'D25.16', 'G24.16', 'F0.3', 'I10', 'I0']


def random_double(lo_exp, hi_exp):
    e = rng.uniform(lo_exp, hi_exp)
    v = 10.0 ** e
    return -v if rng.random() < 0.5 else v


def g_boundaries(d, single):
    """Values next to the points where G switches form or digit count."""
    out = []
    rnd = f32 if single else (lambda x: x)
    pts = [0.1 * (1 - 0.5 * 10.0 ** -d), 10.0 ** d - 0.5]
    for s in range(0, d + 1):
        pts.append(10.0 ** (s - 1) * (1 - 0.5 * 10.0 ** -d))
    for p in pts:
        x = rnd(p)
        if single:
            b = bits4(x)
            for k in range(-3, 4):
                out.append(from_bits4(b + k))
        else:
            b = bits8(x)
            for k in range(-3, 4):
                out.append(from_bits8(b + k))
    return out


def real_values(single):
    vals = [0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.1, 0.25, 0.125, 0.375, 0.625, 2.5, 3.5, 1.5,
            0.05, 0.15, 0.35, 1.0625, 1234.5, 0.03125, 1.25, 12345678.0, 99.996, 999.9996,
            0.99996, 100.5, 123.456, 9.9999, 99.999, 0.099999, 0.96, 5e-5, 1e8, 1e10, 1e-10,
            1.0e100, -1.0e100, 1e-100, 1e300, 1e-300, 3.14159, 2.718281828459045, 1 / 3, 2 / 3,
            1e15, 1e16, 1e22, 1e23, 9.5, 0.95, 0.095, 95.0, 9.95, 99.5, 999.5, 9999.5]
    vals += [10.0 ** k for k in range(-45, 46)]
    vals += [-(10.0 ** k) * 0.999999 for k in range(-40, 41, 3)]
    vals += [k + 0.5 for k in range(0, 12)]
    vals += [k / 8 for k in range(-20, 21)]
    vals += [k / 1024 + 1000 for k in range(0, 40, 3)]
    for _ in range(260):
        vals.append(random_double(-42, 42))
    for _ in range(60):
        vals.append(random_double(-3, 6))
    for d in (1, 2, 3, 5, 7, 8, 16):
        if single and d > 8:
            continue
        vals += g_boundaries(d, single)
    inf = float('inf')
    vals += [inf, -inf, float('nan')]
    if single:
        vals += [from_bits4(1), from_bits4(0x007FFFFF), from_bits4(0x00800000), from_bits4(0x7F7FFFFF),
                 -from_bits4(0x7F7FFFFF), 1.1754944e-38, 3e-39, 1e-44]
        out = []
        for v in vals:
            if v != v or abs(v) == inf:
                out.append(v)
                continue
            if abs(v) > 3.4e38:
                continue
            out.append(f32(v))
        return out
    vals += [from_bits8(1), from_bits8(0x000FFFFFFFFFFFFF), from_bits8(0x0010000000000000),
             from_bits8(0x7FEFFFFFFFFFFFFF), 5e-324, 2.2250738585072014e-308, 1e-310]
    return vals


def int_values():
    vals = [0, 1, -1, 9, -9, 10, -10, 99, -99, 100, 12345, -12345, 999, -999, 1000, 99999,
            2 ** 31 - 1, -2 ** 31, 2 ** 31, -2 ** 31 - 1, 2 ** 63 - 1, -2 ** 63, 2 ** 32,
            10 ** 9, -10 ** 9, 10 ** 18, -10 ** 18, 123456789012]
    for _ in range(60):
        v = int(10 ** rng.uniform(0, 18.9))
        vals.append(-v if rng.random() < 0.5 else v)
    return vals


def desc_numbers(desc):
    """(kind letters, d) of a real descriptor such as '1PG15.7E2'."""
    import re
    m = re.match(r'(?:[-+]?\d+P)?([A-Z]+)(\d+)\.(\d+)', desc)
    return m.group(1), int(m.group(3))


def ties_for(desc, single):
    """Values that lie exactly half-way between two results of the descriptor."""
    kind, d = desc_numbers(desc)
    out = []
    if kind == 'F':
        for n in (0, 1, 2, 5, 11):
            out.append((2 * n + 1) / 2 ** (d + 1))
            out.append(37 + (2 * n + 1) / 2 ** (d + 1))
    else:
        sig = {'E': d, 'D': d, 'ES': d + 1, 'EN': d + 1, 'G': d}[kind]
        if sig + 1 <= (7 if single else 16):
            base = 10 ** sig
            for n in (0, 1, 2, 7, 8):
                out.append(float(base + 10 * n + 5))
                out.append(float(base + 10 * n + 5) / 2 ** 10)
    out += [-v for v in out[:4]]
    if single:
        out = [f32(v) for v in out]
    return out


def random_bits(single, n):
    if single:
        vals = [from_bits4(rng.getrandbits(31) | (rng.getrandbits(1) << 31)) for _ in range(n)]
    else:
        vals = [from_bits8(rng.getrandbits(64)) for _ in range(n)]
    return [v for v in vals if v == v and abs(v) != float('inf')]


def fmt_cases():
    cases = []
    ints = int_values()
    for desc in INT_DESCS:
        pick = ints if desc in MAIN_DESCS else ints[:40]
        for v in pick:
            cases.append('i %016X %s' % (v & 0xFFFFFFFFFFFFFFFF, desc))
    for single in (False, True):
        vals = real_values(single)
        kind = '4' if single else '8'
        for desc in REAL_DESCS:
            pick = vals if desc in MAIN_DESCS else rng.sample(vals, min(len(vals), 120)) + vals[:60]
            pick = pick + ties_for(desc, single) + random_bits(single, 25)
            k, d = desc_numbers(desc)
            if k == 'G' and 0 < d <= (8 if single else 17):
                pick = pick + g_boundaries(d, single)
            for v in pick:
                b = bits4(v) if single else bits8(v)
                cases.append('%s %016X %s' % (kind, b, desc))
    # Value-independent forms: blanks, lower case, parentheses, a comma after the scale factor.
    for desc in ['(1PG15.7E2)', '1p,g15.7e2', 'f10.3', ' F10.3 ', 'es12.4', '0PF10.3']:
        for v in (1.0, -2.5e-3, 12345.678, 0.0):
            cases.append('8 %016X %s' % (bits8(v), desc))
    for desc in ['i5', '(I0)', ' I 1 0 ']:
        for v in (0, -7, 12345):
            cases.append('i %016X %s' % (v & 0xFFFFFFFFFFFFFFFF, desc))
    seen = set()
    uniq = []
    for c in cases:
        if c not in seen:
            seen.add(c)
            uniq.append(c)
    return uniq


READ_TEXTS = [
    '', ' ', '   ', '5', '  5', '5  ', '-5', '+5', '007', '5,', ',', ' ,5', '/', ' / 5', '5/', '5 6',
    '5,6', '3*7', '3*', '0*7', '*7', '2*-4', '12a', 'a', 'abc', '1.5', '1.', '.5', '.', '-.5', '1e5',
    '1E5', '1e+5', '1e-5', '1d5', '1D-5', '1q5', '1+5', '1-5', '1.5e', '1.5e+', 'e5', '+', '-',
    '2147483647', '2147483648', '-2147483648', '-2147483649', '99999999999', '9223372036854775807',
    '9223372036854775808', '-9223372036854775808', '-9223372036854775809', '00000000001',
    '1e38', '3.4028235e38', '3.5e38', '1e39', '1e308', '1.8e308', '1e400', '-1e400', '1e-40', '1e-46',
    '1e-320', '1e-400', 'inf', 'Inf', '-inf', 'infinity', 'INFINITY', 'nan', 'NaN', '-nan', 'nan()',
    'nan(q)', 'infx', 'nanx', '0.1', '0.3', '3.14159265358979323846', '1234567890123456789012345',
    '\t5', '5\t6', '5;6', '5 ,6', '"5"', "'5'", 'T', '.true.', '1,2,3', '  -0', '-0.0', '0x10',
    '1_8', '1 000', '+-5', '5-', '5.5.5', '1e5.5', '12345678901234567890e-10', '1.000000000000000000001',
    '0.000000000000000000000000000000000000000000001', '16777217', '9007199254740993',
    '2.5', '-2.5e-3', '6.02214076E23', '  12 , 14', '1E-7', ' 1.23456789 ', '4*1.5', '1*', '2*,',
]


def read_cases():
    out = []
    for kind in 'ij48':
        for t in READ_TEXTS:
            out.append('r%s %03d %s' % (kind, len(t), t))
    return out


def run_oracle(lines, exe):
    res = subprocess.run([exe], input='\n'.join(lines) + '\n', capture_output=True, text=True, check=True)
    got = res.stdout.split('\n')
    if got and got[-1] == '':
        got.pop()
    if len(got) != len(lines):
        sys.exit('oracle gave %d lines for %d cases' % (len(got), len(lines)))
    return got


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, 'fmt_oracle')
        subprocess.run(['gfortran', '-O0', '-o', exe, os.path.join(HERE, 'fmt_oracle.f90')], check=True)
        fmt = fmt_cases()
        got = run_oracle(fmt, exe)
        with open(os.path.join(outdir, 'edit_format_cases.txt'), 'w') as f:
            refused = set()
            for line in got:
                if line.endswith('!'):
                    refused.add(line.split()[2])  # the oracle refused the descriptor
                    continue
                f.write(line + '\n')
            for desc in sorted(refused):
                print('refused by the oracle:', desc)
        rd = read_cases()
        got = run_oracle(rd, exe)
        with open(os.path.join(outdir, 'list_read_cases.txt'), 'w') as f:
            for case, line in zip(rd, got):
                text = case[7:]
                f.write('%s |%s|\n' % (line, text))


if __name__ == '__main__':
    main()
