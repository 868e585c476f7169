// The browser tests' tiny runner: a check passes when its body returns, and
// what it opened through closesAfter() closes when it ends, passed or not.

export const results = [];
let scoped = [];

export async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`ok - ${name}`);
  } catch (error) {
    results.push(false);
    console.log(`not ok - ${name}\n    ${String(error.stack || error).replace(/\n/g, '\n    ')}`);
  } finally {
    for (const closing of scoped) await closing.close().catch(() => {});
    scoped = [];
  }
}

export function closesAfter(thing) {
  scoped.push(thing);
  return thing;
}

export function expect(condition, what) {
  if (!condition) throw new Error(what);
}

export function expectEqual(actual, expected, what) {
  if (JSON.stringify(actual) !== JSON.stringify(expected))
    throw new Error(`${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}
