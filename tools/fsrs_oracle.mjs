// Writes the reference table the review scheduler is held to: rating
// sequences run through ts-fsrs (FSRS-6 defaults, no fuzz, no short-term
// steps), one row per review. Run through tools/fsrs_oracle.sh.
import { DefaultScheduler, Rating } from 'ts-fsrs'

const DAY = 86400000
const start = Date.UTC(2026, 0, 5, 12, 0, 0)

// A fixed LCG so the table is the same on every run.
let seed = 20260105
function rand() {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0
  return seed / 4294967296
}

const schedulers = new Map()
async function scheduler(retention, maxIvl) {
  const key = `${retention}/${maxIvl}`
  if (!schedulers.has(key))
    schedulers.set(key, await DefaultScheduler({
      version: 'FSRS-6', desiredRetention: retention, enableShortTerm: false,
      enableFuzz: false, maximumInterval: maxIvl,
    }))
  return schedulers.get(key)
}

const rows = [['case', 'retention', 'max_interval', 'step', 'elapsed', 'rating',
  'retrievability', 'stability', 'difficulty', 'interval'].join('\t')]

// steps: [rating, elapsed] where elapsed null means "on the day it is due",
// and a number below 10 with a dot means a share of the interval (early/late).
async function run(name, retention, maxIvl, steps) {
  const s = await scheduler(retention, maxIvl)
  let now = start
  let card = s.newCard({ now: new Date(now) })
  let interval = 0
  steps.forEach(([grade, when], i) => {
    let elapsed = 0
    if (i > 0) {
      if (when === null) elapsed = interval
      else if (typeof when === 'object') elapsed = Math.max(1, Math.round(interval * when.share))
      else elapsed = when
    }
    now += elapsed * DAY
    const r = i === 0 ? 1 : s.model.forgettingCurve(card, elapsed)
    card = s.review({ card, grade, now: new Date(now) }).card
    interval = card.scheduledDays
    rows.push([name, retention, maxIvl, i, elapsed, grade, r, card.stability,
      card.difficulty, interval].join('\t'))
  })
}

const G = [Rating.Again, Rating.Hard, Rating.Good, Rating.Easy]
const onTime = (grades) => grades.map((g) => [g, null])

for (const retention of [0.8, 0.9, 0.95]) {
  for (const a of G)
    for (const b of G) await run(`pair-${a}${b}`, retention, 36500, onTime([a, b]))
  await run('good-chain', retention, 36500, onTime(Array(16).fill(Rating.Good)))
  await run('hard-chain', retention, 36500, onTime(Array(12).fill(Rating.Hard)))
  await run('lapse', retention, 36500,
    onTime([...Array(8).fill(Rating.Good), Rating.Again, ...Array(5).fill(Rating.Good)]))
  await run('early-late', retention, 36500, [[Rating.Good, null],
    ...[0.2, 3, 0.5, 2, 1, 0.1, 4, 1.5].map((share, i) =>
      [i % 3 === 2 ? Rating.Hard : Rating.Good, { share }])])
  await run('fixed-days', retention, 36500,
    [[Rating.Good, 0], [Rating.Good, 1], [Rating.Again, 40], [Rating.Good, 1], [Rating.Easy, 200], [Rating.Hard, 3]])
  // Lapses long after a weak first answer: the forgetting formula alone
  // would leave the card more stable than before.
  await run('again-late', retention, 36500,
    [[Rating.Again, 0], [Rating.Again, 30], [Rating.Hard, 60], [Rating.Again, 90], [Rating.Again, 365]])
  await run('again-years', retention, 36500, [[Rating.Again, 0], [Rating.Again, 1], [Rating.Again, 3650], [Rating.Good, 5000]])
  for (let k = 0; k < 20; ++k) {
    const steps = [[G[Math.floor(rand() * 4)], 0]]
    for (let i = 1; i < 12; ++i) {
      const g = G[Math.floor(rand() * 4)]
      const share = [0.25, 0.6, 1, 1, 1.4, 3][Math.floor(rand() * 6)]
      steps.push([g, { share }])
    }
    await run(`mix-${k}`, retention, 36500, steps)
  }
}
for (const maxIvl of [30, 365])
  await run(`clamp-${maxIvl}`, 0.9, maxIvl, onTime(Array(10).fill(Rating.Easy)))
await run('clamp-lapse', 0.9, 365, onTime([...Array(8).fill(Rating.Easy), Rating.Again, Rating.Good]))

process.stdout.write(rows.join('\n') + '\n')
