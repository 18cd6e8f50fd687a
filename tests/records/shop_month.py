"""Writes a month of a small shop's records into FOLDER, as its clock leaves
them: eight employees on day shifts with a lunch break, two of them part
time, one who forgets a clock-out, one who stays late most days, and a night
guard across midnight; three identical copies in code page 932.

    shop_month.py FOLDER [YYYY-MM]   (default 2026-11)
"""
import calendar
import datetime
import pathlib
import random
import sys

folder = pathlib.Path(sys.argv[1])
year, month = map(int, (sys.argv[2] if len(sys.argv) > 2 else "2026-11").split("-"))
rng = random.Random(20261101)

stamps = []  # (minute since the month's start, number, status word)


def at(day, hour, minute):
    return ((day - 1) * 24 + hour) * 60 + minute


def shift(number, day, start, end, lunch=(12 * 60, 13 * 60), clock_out=True):
    stamps.append((at(day, 0, 0) + start, number, "出勤"))
    if lunch:
        stamps.append((at(day, 0, 0) + lunch[0], number, "外出"))
        stamps.append((at(day, 0, 0) + lunch[1], number, "復帰"))
    if clock_out:
        stamps.append((at(day, 0, 0) + end, number, "退勤"))


days = calendar.monthrange(year, month)[1]
for day in range(1, days + 1):
    weekday = datetime.date(year, month, day).weekday()  # Monday 0
    for number in ("101", "102", "103", "104", "105", "106"):
        if weekday == 6 or (weekday == 5 and number in ("101", "102", "103")):
            continue
        start = 9 * 60 - rng.randint(0, 12)
        end = 18 * 60 + rng.randint(0, 20)
        if number == "104" and weekday < 5:
            end += rng.choice((60, 90, 150, 180))  # stays late
        shift(number, day, start, end, clock_out=not (number == "103" and day == 12))
    # Part time: mornings without a break, on weekdays.
    for number in ("201", "202"):
        if weekday < 5 and (day + int(number)) % 3:
            shift(number, day, 10 * 60, 15 * 60 + rng.randint(0, 10), lunch=None)
    # The night guard: 21:00 to 06:00 with a break after midnight, and on
    # Saturday night into Sunday, the legal day off.
    if weekday in (1, 3, 5) and day < days:
        shift("900", day, 21 * 60, 30 * 60, lunch=(25 * 60, 25 * 60 + 45))

stamps.sort()
lines = []
for minute, number, word in stamps:
    when = datetime.datetime(year, month, 1) + datetime.timedelta(minutes=minute)
    lines.append(f'"{number}","{when:%Y/%m/%d %H:%M}","{word}"\r\n')
data = "".join(lines).encode("cp932")
folder.mkdir(parents=True, exist_ok=True)
for name in ("stampora.dat", "stampora.bak", "stampora.bak1"):
    (folder / name).write_bytes(data)
