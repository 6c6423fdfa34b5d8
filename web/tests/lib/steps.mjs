// Steps of one play-through as subtests: once a step fails, the later ones are skipped
// instead of failing for the same reason.
export function stepper(t) {
  let failed = null;
  return (name, fn) =>
    t.test(name, async (st) => {
      if (failed) {
        st.skip(`after "${failed}" failed`);
        return;
      }
      try {
        await fn(st);
      } catch (e) {
        failed = name;
        throw e;
      }
    });
}
