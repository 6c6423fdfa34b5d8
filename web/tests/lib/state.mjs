// Reading the game's state line (the same JSON the headless runner's `state` command prints).

export function objects(state) {
  return state?.objects ?? [];
}

export function findObject(state, name) {
  return objects(state).find((o) => o.name === name) ?? null;
}

export function component(object, type) {
  return object?.components?.find((c) => c.type === type) ?? null;
}

// The first component of `type` anywhere in the scene.
export function findComponent(state, type) {
  for (const o of objects(state)) {
    const c = component(o, type);
    if (c) return c;
  }
  return null;
}

export function visibleTexts(state) {
  const texts = [];
  for (const o of objects(state)) {
    const t = component(o, 'Text');
    if (t && t.visible && typeof t.text === 'string' && t.text !== '') texts.push(t.text);
  }
  return texts;
}

export function levelController(state) {
  return findComponent(state, 'LevelController');
}

export function baseLevel(state) {
  return findComponent(state, 'BaseLevel');
}

// The house ad card on screen, or null: {kind, headline, line, countdown, button, closeAllowed}.
export function adCard(state) {
  return findComponent(state, 'LocalAdPresenter')?.card ?? null;
}

export function sliderValue(state, name) {
  return component(findObject(state, name), 'Slider')?.value ?? null;
}

// A few words on where the game is, for failure messages.
export function describe(state) {
  if (!state) return 'no state line yet';
  const lc = levelController(state);
  return JSON.stringify({
    scene: state.scene,
    time: state.time,
    frame: state.frame,
    texts: visibleTexts(state),
    levelController: lc,
    adCard: adCard(state),
    foldedlines: baseLevel(state)?.foldedlines,
  });
}
