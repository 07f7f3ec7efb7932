#!/usr/bin/env python3
"""Writes PLACEHOLDER network weight texts and a PLACEHOLDER initial Q-table.

These are not trained data. They have exactly the shapes the game reads (headers, line
structure, the fixed rows every set must carry, the 79 table states and their allowed
flags), so the game builds and plays until the trainers replace them.

The networks are hand-set, not fitted: each output is a saturating pass-through of the
one or two inputs that point where the action's hand-coded steering goes (for example
the ball offset for intercept), so a network-driven agent still moves sensibly. The
table's values prefer, per situation, the action a simple rule would pick, with a
little deterministic noise.

Usage: python3 tools/placeholder_data/make_placeholders.py [resources-dir]
"""

import os
import random
import struct
import sys

HIDDEN = 10
OUTPUTS = 2

# Rows every weight-text set carries verbatim.
INTERCEPT_FIRST_HIDDEN = ("-0.526938256401239 -0.591885477807285 1.37679264214288 -0.0929234785928946 "
                          "-0.0104608350869639 -0.18251990461228 -0.535585629577147 0.699402092826592 "
                          "-0.182108989621597")
INTERCEPT_FIRST_METADATA = "-0.270065553069034 986.774751822565"
RETREAT_FOURTH_METADATA = "0.00751272885471808 0.0116195611999585"
AIM_FIRST_METADATA = "0.313899379586272 0.338859342527545"

# Per-input (mean, variance) of a plausible spread of play, by role.
POS = (0.0, 900.0)
GOAL_DX = (67.5, 1500.0)
DEPTH = (0.0, 400.0)
VEL = (0.0, 100.0)
VERT = (0.0, 4.0)
UNIT = (0.0, 0.3)

# Each role: file, input metadata, and per output the terms (input, offset, slope, gain):
# gain * tanh(slope * (raw input - offset)).
NETS = [
    ("intercept", [POS, VERT, POS, GOAL_DX, DEPTH, VEL, VERT, VEL],
     [[(0, 0.0, 0.25, 1.5), (5, 0.0, 0.1, 0.3)], [(2, 0.0, 0.25, 1.5), (7, 0.0, 0.1, 0.3)]]),
    # Own goal line at x = -67.5, 1.5 R in front of it: -63 - s.x = (g - s.x) - 130.5.
    ("retreat", [GOAL_DX, DEPTH, POS, VERT, VEL, VEL, VEL, VEL],
     [[(0, 130.5, 0.25, 1.5), (4, 0.0, 0.2, -0.5)], [(1, 0.0, 0.25, 1.5), (5, 0.0, 0.2, -0.5)]]),
    # Stay level in z with the ball.
    ("defend", [GOAL_DX, DEPTH, POS, POS, VEL, VEL, VEL, VEL, POS, POS],
     [[(4, 0.0, 0.2, -0.5)], [(9, 0.0, 0.3, 1.5), (5, 0.0, 0.2, -0.5)]]),
    # Run on towards the goal, turning the ball direction onto the aim direction.
    ("aim", [UNIT, UNIT, (0.0, 16.0), (0.0, 16.0), VEL, VEL],
     [[("bias", -1.0)], [(1, 0.0, 3.0, 1.5)]]),
    # 10 R in front of the attacked goal line: (g - s.x) - 30.
    ("advance", [GOAL_DX, DEPTH, POS, POS, VEL, VEL, VEL, VEL, POS, POS],
     [[(0, 30.0, 0.25, 1.5), (4, 0.0, 0.2, -0.5)], [(1, 0.0, 0.25, 1.5), (5, 0.0, 0.2, -0.5)]]),
    # Straight away from the opponent.
    ("keep_ball_safe", [POS, DEPTH, POS, POS, VEL, VEL],
     [[(2, 0.0, 0.3, -1.5)], [(3, 0.0, 0.3, -1.5)]]),
]


def g15(x):
    return "%.15g" % x


def net_text(name, metadata, outputs):
    n = len(metadata)
    meta_lines = ["%s %s" % (g15(m), g15(v)) for m, v in metadata]
    if name == "intercept":
        meta_lines[0] = INTERCEPT_FIRST_METADATA
    if name == "retreat":
        meta_lines[3] = RETREAT_FOURTH_METADATA
    if name == "aim":
        meta_lines[0] = AIM_FIRST_METADATA
    stats = [tuple(float(t) for t in line.split()) for line in meta_lines]

    hidden = []      # rows of n + 1 weights
    out_rows = [[0.0] * (HIDDEN + 1) for _ in range(OUTPUTS)]
    if name == "intercept":
        hidden.append(None)  # the fixed first row; its output weights stay 0
    for o, terms in enumerate(outputs):
        for term in terms:
            if term[0] == "bias":
                # The bias is subtracted: a = w . h - bias.
                out_rows[o][HIDDEN] = term[1]
                continue
            i, offset, slope, gain = term
            mean, var = stats[i]
            std = var ** 0.5
            row = [0.0] * (n + 1)
            # slope * (raw - offset) = (slope * std) * normalised - slope * (offset - mean)
            row[i] = slope * std
            row[n] = slope * (offset - mean)
            out_rows[o][len(hidden)] = gain
            hidden.append(row)
    assert len(hidden) <= HIDDEN
    while len(hidden) < HIDDEN:
        hidden.append([0.0] * (n + 1))

    lines = ["%d" % n, "1", "%d" % HIDDEN, "%d" % OUTPUTS]
    for row in hidden:
        lines.append(INTERCEPT_FIRST_HIDDEN if row is None else " ".join(g15(w) for w in row))
    for row in out_rows:
        lines.append(" ".join(g15(w) for w in row))
    lines.append("")
    lines.append("Metadata")
    lines.extend(meta_lines)
    return "\n".join(lines) + "\n"


# (dim2, dim3, dim4) present, by dim1.
TEN = [(0, 0, 0), (0, 0, 1), (0, 0, 2), (0, 1, 0), (0, 1, 1), (0, 1, 2), (1, 0, 0), (1, 0, 1), (1, 0, 2), (1, 1, 0)]
EIGHT = [(0, 0, 0), (0, 0, 1), (0, 0, 2), (0, 1, 0), (1, 0, 0), (1, 0, 1), (1, 0, 2), (1, 1, 0)]
SEVEN = [(0, 0, 0), (0, 0, 1), (0, 0, 2), (0, 1, 0), (1, 0, 0), (1, 0, 1), (1, 0, 2)]
NINE = [(0, 0, 0), (0, 0, 1), (0, 0, 2), (0, 1, 0), (0, 1, 1), (1, 0, 0), (1, 0, 1), (1, 0, 2), (1, 1, 0)]
STATES = {0: TEN, 1: TEN, 2: TEN, 3: TEN, 4: EIGHT, 5: SEVEN, 6: SEVEN, 7: NINE, 8: EIGHT}

FREE = [0, 1, 2]
OWN = [4, 5, 6, 7, 8, 9]
OPPONENT = [1, 2, 3]
ALLOWED = {0: FREE, 1: OWN, 2: OPPONENT, 3: OWN, 4: OWN, 5: FREE, 6: FREE, 7: FREE, 8: FREE}

# A simple rule's preference per situation: action -> base value.
PREFERENCE = {
    "free": {0: 4.0, 1: 0.5, 2: 1.5},
    1: {4: 1.0, 5: 5.0, 6: -2.0, 7: 2.5, 8: 2.0, 9: 2.0},
    2: {1: 0.5, 2: 2.0, 3: 4.5},
    3: {4: 2.0, 5: 1.0, 6: -1.0, 7: 1.5, 8: 3.5, 9: 3.5},
    4: {4: 0.0, 5: 1.0, 6: 8.0, 7: 4.0, 8: 3.0, 9: 3.0},
}

FIRST_LINE = ("0 0 0 0 0 0: 1.546139001846314 1.473685979843140 1.909255981445313 0.000000000000000 "
              "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
              "0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 9557")
LAST_LINE = ("8 1 1 0 0 0: -3.764417648315430 -2.225658655166626 -3.929809808731079 0.000000000000000 "
             "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
             "0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 138")
TOTAL_VISITS = 71741


def as_float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def qtable_text():
    rng = random.Random(20261218)
    states = [(d1,) + rest for d1 in range(9) for rest in STATES[d1]]
    assert len(states) == 79
    inner = len(states) - 2
    # Visit counts from 1 to 9557 adding up to the total; the two fixed lines hold 9557 and 138.
    counts = [rng.randint(200, 1400) for _ in range(inner)]
    counts[5] = 1
    remainder = TOTAL_VISITS - 9557 - 138
    while sum(counts) != remainder:
        k = rng.randrange(inner)
        if k == 5:
            continue
        step = 1 if sum(counts) < remainder else -1
        if 2 <= counts[k] + step <= 9000:
            counts[k] += step
    lines = []
    for k, (d1, d2, d3, d4) in enumerate(states):
        if k == 0:
            lines.append(FIRST_LINE)
            continue
        if k == len(states) - 1:
            lines.append(LAST_LINE)
            continue
        prefs = PREFERENCE["free"] if ALLOWED[d1] is FREE else PREFERENCE[d1]
        values = []
        for a in range(10):
            if a in ALLOWED[d1]:
                v = prefs[a] + rng.uniform(-1.0, 1.0)
                values.append(as_float32(min(max(v, -7.2), 11.7)))
            else:
                values.append(0.0)
        flags = " ".join("1" if a in ALLOWED[d1] else "0" for a in range(10))
        lines.append("%d %d %d %d 0 0: %s (%s ) %d" % (d1, d2, d3, d4, "".join("%.15f " % v for v in values).rstrip(" "),
                                                       flags, counts[k - 1]))
    # Every value must read back to the same text (the generated ones are single-precision
    # values, which always do; the fixed rows are checked).
    for line in (FIRST_LINE, LAST_LINE):
        for token in line.split(":")[1].split("(")[0].split():
            assert "%.15f" % float(token) == token, token
    return "\n".join(lines) + "\n"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    for name, metadata, outputs in NETS:
        with open(os.path.join(root, "nets", name + ".txt"), "w", newline="\n") as f:
            f.write(net_text(name, metadata, outputs))
    with open(os.path.join(root, "qtable", "initial.txt"), "w", newline="\n") as f:
        f.write(qtable_text())


if __name__ == "__main__":
    main()
