// The Tunnels inspector's time, from epoch milliseconds in the local zone.
// (The request and hook tables use `clockTime` and `clockTimeMillis`.)

const dayTimes = new Map<string, Intl.DateTimeFormat>();

/** The time of day in the user's locale on a 24-hour clock (hours, minutes, seconds). */
export function timeOfDay(epochMs: number, locale?: string): string {
  const key = locale ?? "";
  let format = dayTimes.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, {
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
      hourCycle: "h23",
    });
    dayTimes.set(key, format);
  }
  return format.format(epochMs);
}
