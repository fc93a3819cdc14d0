#!/usr/bin/env python3
"""Summarises a round-rush --report file of autopilot matches: per round how often the player
qualified, how rounds ended and how long they took; per course the deaths of bots and player.

usage: balance.py REPORT.json [REPORT.json ...]

merge_reports() and write_report() put the reports of a sweep's blocks (tools/sweep) together.
"""

import json
import statistics
import sys


def median(values):
    """The median of `values`, or None when there are none."""
    return statistics.median(values) if values else None


def fmt(value, digits=1, suffix=""):
    """A number for the table, or a dash for none."""
    return "-" if value is None else f"{value:.{digits}f}{suffix}"


def load(path):
    """The matches of one report; exits with a one-line error when the file is unusable."""
    try:
        with open(path, encoding="utf-8") as handle:
            report = json.load(handle)
        return [m for m in report["matches"] if not m.get("tutorial")]
    except (OSError, ValueError, KeyError, TypeError) as error:
        sys.exit(f"balance.py: {path}: not a readable match report ({error})")


def merge_reports(paths, first_seed, matches):
    """One report of the counted matches of several reports (tutorials left out), in seed order.
    Exits with a one-line error unless they hold each seed from `first_seed` on exactly once."""
    reports = []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as handle:
                reports.append(json.load(handle))
        except (OSError, ValueError) as error:
            sys.exit(f"balance.py: {path}: not a readable match report ({error})")
    counted = []
    for path, report in zip(paths, reports):
        if not isinstance(report, dict) or not isinstance(report.get("matches"), list):
            sys.exit(f"balance.py: {path}: not a readable match report (no matches)")
        counted.extend(m for m in report["matches"] if not m.get("tutorial"))
    counted.sort(key=lambda m: m.get("seed", -1))
    seeds = [m.get("seed") for m in counted]
    wanted = list(range(first_seed, first_seed + matches))
    if seeds != wanted:
        missing = sorted(set(wanted) - set(s for s in seeds if isinstance(s, int)))
        extra = len(seeds) - len(set(seeds))
        sys.exit(f"balance.py: the reports do not hold seeds {first_seed} to "
                 f"{first_seed + matches - 1} once each ({len(missing)} missing, "
                 f"{extra} repeated)")
    first = reports[0] if reports else {}
    return {
        "game": first.get("game"),
        "report_version": first.get("report_version"),
        "sweep": {"first_seed": first_seed, "matches": matches, "blocks": len(reports)},
        "frames": sum(r.get("frames", 0) for r in reports),
        "simulated_seconds": round(sum(r.get("simulated_seconds", 0) for r in reports), 3),
        "matches": counted,
    }


def write_report(report, path):
    """Writes a merged report as JSON."""
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(report, handle, indent=2)
        handle.write("\n")


def joblog_seconds(path):
    """The summed run time of the jobs in a GNU parallel job log, or None."""
    try:
        with open(path, encoding="utf-8") as handle:
            rows = [line.split("\t") for line in handle.read().splitlines()[1:]]
        return sum(float(row[3]) for row in rows if len(row) > 3)
    except (OSError, ValueError):
        return None


def summarise(matches):
    """Prints the per-round and per-course tables of `matches`."""
    rounds = {}
    courses = {}
    for match in matches:
        for rnd in match.get("rounds", []):
            racers = rnd.get("racers") or []
            if not racers:
                continue
            player, bots = racers[0], racers[1:]
            row = rounds.setdefault(rnd["round"], {"played": 0, "qualified": 0, "no_slot": 0,
                                                    "lives": 0, "lengths": [], "best_bot": []})
            row["played"] += 1
            ending = rnd.get("ending")
            if ending in ("qualified", "won"):
                row["qualified"] += 1
            elif ending == "no_slot_left":
                row["no_slot"] += 1
            elif ending == "out_of_lives":
                row["lives"] += 1
            if rnd.get("length") is not None:
                row["lengths"].append(rnd["length"])
            bot_times = [b["finish_time"] for b in bots if b.get("finish_time") is not None]
            if bot_times:
                row["best_bot"].append(min(bot_times))

            course = courses.setdefault(rnd["course"], {"rounds": 0, "bot_deaths": 0, "bots": 0,
                                                         "player_deaths": 0, "bot_stall": 0.0,
                                                         "player_stall": 0.0, "player_times": []})
            course["rounds"] += 1
            course["bots"] += len(bots)
            course["bot_deaths"] += sum(b.get("deaths", 0) for b in bots)
            course["player_deaths"] += player.get("deaths", 0)
            course["bot_stall"] = max([course["bot_stall"]] +
                                      [b.get("longest_stall") or 0 for b in bots])
            course["player_stall"] = max(course["player_stall"], player.get("longest_stall") or 0)
            if player.get("finish_time") is not None:
                course["player_times"].append(player["finish_time"])

    print(f"{len(matches)} matches, "
          f"{sum(1 for m in matches if m.get('outcome') == 'won')} won")
    print()
    # Qualified is counted twice: of the rounds played (the round's own difficulty) and of all
    # matches (how far a player gets), which falls from round to round whatever the courses.
    print("| Round | Played | Player qualified | Of all matches | Ended by no slot / out of lives "
          "| Median length | Median fastest bot |")
    print("|---|---|---|---|---|---|---|")
    for number in sorted(rounds):
        row = rounds[number]
        share = 100.0 * row["qualified"] / row["played"]
        of_all = 100.0 * row["qualified"] / len(matches)
        print(f"| {number} | {row['played']} | {share:.0f}% | {of_all:.0f}% "
              f"| {row['no_slot']} / {row['lives']} "
              f"| {fmt(median(row['lengths']), suffix=' s')} "
              f"| {fmt(median(row['best_bot']), suffix=' s')} |")
    print()
    print("| Course | Rounds | Bot deaths per bot | Player deaths per round "
          "| Player median finish | Longest stall bot / player |")
    print("|---|---|---|---|---|---|")
    for number in sorted(courses):
        course = courses[number]
        per_bot = course["bot_deaths"] / course["bots"] if course["bots"] else None
        print(f"| {number} | {course['rounds']} | {fmt(per_bot, 2)} "
              f"| {course['player_deaths'] / course['rounds']:.2f} "
              f"| {fmt(median(course['player_times']), suffix=' s')} "
              f"| {course['bot_stall']:.1f} / {course['player_stall']:.1f} s |")


def main(argv):
    """Reads the reports named in `argv` and prints their tables together."""
    if len(argv) < 2:
        sys.exit(__doc__.strip())
    matches = []
    for path in argv[1:]:
        matches.extend(load(path))
    summarise(matches)


if __name__ == "__main__":
    main(sys.argv)
