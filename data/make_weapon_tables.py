#!/usr/bin/env python3
"""Writes the shipped weapon tables (SSoCu.su, SCSu.su, SCoPu.su) from the weapon
and ammunition facts (CSV files read from the games' configuration sections).

usage: make_weapon_tables.py FACTS_DIR OUT_DIR

One row per weapon that fires bullets (launchers fire explosive objects, which
the program does not judge; they and the explosive objects get a title only).
Ammunition of a weapon is grouped by its AP key (K_AP as the logs write it: two
decimals); slot 1 is the lowest AP key (ordinary cartridges), slot 2 the next
(armour-piercing), slot 3 the third. Two cartridges with the same AP key share
one slot; their limits are then written "lower; higher", since a shot cannot tell
them apart and only the second number is compared. Values the facts do not give
stay empty.
"""
import csv
import struct
import sys
from pathlib import Path

EDITIONS = [  # (csv suffix, file, weapon-list section, title section)
    ("soc_3312", "SSoCu.su", "wpn_SoC", "par_SoC"),
    ("cs_3795", "SCSu.su", "wpn_CS", "par_CS"),
    ("cop_3967", "SCoPu.su", "wpn_CoP", "par_CoP"),
]
TITLES = [
    "K_AP (обычный патрон)", "HitPower (обычный патрон)", "HitImpulse (обычный патрон)",
    "K_AP (бронебойный патрон)", "HitPower (бронебойный патрон)", "HitImpulse (бронебойный патрон)",
    "K_AP (третий патрон)", "HitPower (третий патрон)", "HitImpulse (третий патрон)",
]
SLOT_SECTIONS = ["op_AP", "bp_AP", "bp_AP2"]
# The knife's hit carries no armour piercing of its own (only fire wounds do);
# its AP key is given only where the code's k_ap and an absent value both log
# "0.00". Clear Sky's knife sets k_ap = 1 in code: left for the administrator.
KNIFE_AP_UNKNOWN = {"cs_3795"}


def ap_key(k_ap: str) -> str:
    # The engine keeps k_ap as a 32-bit float and logs it with two decimals.
    f = struct.unpack("f", struct.pack("f", float(k_ap)))[0]
    return "%.2f" % f


def number(text: str) -> str:
    return text.strip()


def merge(values):
    vals = [v for v in values if v != ""]
    if not vals:
        return ""
    uniq = sorted(set(vals), key=float)
    if len(uniq) == 1:
        return uniq[0]
    return "%s; %s" % (uniq[0], uniq[-1])


def build(facts: Path, suffix: str):
    rows = list(csv.DictReader(open(facts / f"weapons_{suffix}.csv", encoding="utf-8")))
    weapons = {}  # name -> {"title": str, "ammo": {ap: [rows]}}
    titles = {}
    order = []
    for r in rows:
        name = r["weapon"]
        if r["weapon_title"]:
            titles.setdefault(name, r["weapon_title"])
        ammo = r["ammo"]
        if not name.startswith("mp_wpn_") or ammo.startswith("("):
            if name == "mp_wpn_knife":
                pass
            else:
                continue
        if r["expected_hit"] == "" and r["expected_impulse"] == "":
            continue  # launchers: no bullet hit
        if name not in weapons:
            weapons[name] = {}
            order.append(name)
        if name == "mp_wpn_knife" and suffix in KNIFE_AP_UNKNOWN:
            key = ""
        else:
            key = ap_key(r["k_ap"]) if r["k_ap"] != "" else ""
        weapons[name].setdefault(key, []).append(r)
    # The knife after the firearms.
    order = [w for w in order if w != "mp_wpn_knife"] + [w for w in order if w == "mp_wpn_knife"]
    return order, weapons, titles


def write(facts: Path, out: Path):
    for suffix, file_name, wpn_section, par_section in EDITIONS:
        order, weapons, titles = build(facts, suffix)
        assert len(order) <= 32, (suffix, len(order))
        slots = []  # per weapon: list of (ap, hit, impulse)
        for w in order:
            groups = sorted(weapons[w].items(), key=lambda kv: (kv[0] == "", float(kv[0] or 0)))
            assert len(groups) <= 3, (w, groups.keys())
            slots.append([(ap, merge([number(r["expected_hit"]) for r in rs]),
                           merge([number(r["expected_impulse"]) for r in rs])) for ap, rs in groups])
        lines = [
            "; Vigilog weapon table, %s. Values: the games' own weapon and ammunition" % suffix,
            "; settings (ceilings of hit power and impulse); check them against your server.",
            "[%s]" % par_section,
        ]
        lines += ["%d=%s" % (i + 1, t) for i, t in enumerate(TITLES)]
        lines.append("[%s]" % wpn_section)
        lines += ["%d=%s" % (i, order[i - 1] if i <= len(order) else "") for i in range(1, 33)]
        for s, section in enumerate(SLOT_SECTIONS):
            lines.append("[%s]" % section)
            for i in range(1, 33):
                ap = ""
                if i <= len(order) and s < len(slots[i - 1]):
                    ap = slots[i - 1][s][0]
                lines.append("%d=%s" % (i, ap))
        # One section per weapon: its title, then HitPower limits by AP key.
        for w, ws in zip(order, slots):
            lines.append("[%s]" % w)
            if titles.get(w):
                lines.append("%s=%s" % (w, titles[w]))
            for ap, hit, _ in ws:
                if ap:
                    lines.append("%s=%s" % (ap, hit))
        # Titles of the explosive objects the logs name as weapons.
        for name, title in titles.items():
            if name not in weapons and not name.startswith("mp_wpn_rg") and name != "mp_wpn_rpg7":
                lines.append("[%s]" % name)
                lines.append("%s=%s" % (name, title))
        # One section per AP key: HitImpulse limits by weapon.
        by_ap = {}
        for w, ws in zip(order, slots):
            for ap, _, imp in ws:
                if ap:
                    by_ap.setdefault(ap, []).append((w, imp))
        for ap in sorted(by_ap, key=float):
            lines.append("[%s]" % ap)
            lines += ["%s=%s" % (w, imp) for w, imp in by_ap[ap]]
        text = "\r\n".join(lines) + "\r\n"
        (out / file_name).write_bytes(text.encode("cp1251"))
        print(file_name, len(order), "weapons")


if __name__ == "__main__":
    write(Path(sys.argv[1]), Path(sys.argv[2]))
