// Milliseconds on the monotonic clock, comparable between the processes of one machine (the generator's
// workers stamp arrivals, the driver stamps sends).
export function nowMs() {
  return Number(process.hrtime.bigint()) / 1e6;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
