# The six figures of a count, from callgrind's events, in one place for
# scripts/count (a run's totals) and scripts/lib/callgrind-self (each
# function's self cost). Callers fill `column[event] = field` from the
# dump's events line and pass the fields of a cost line.
#
# est-cycles weighs every event by a rough latency: one per instruction, 10
# per first-level miss (instruction or data) and per mispredicted branch,
# 100 per last-level miss (which is also counted as a first-level miss).
# It sees no overlap of misses, no pipeline, no kernel and no prefetching:
# a figure to gate on, not a time.

function count_event(fields, e) { return (e in column) ? fields[column[e]] + 0 : 0 }

function count_figure(fields, figure,    cycles) {
  if (figure == "instructions/op") return count_event(fields, "Ir")
  if (figure == "L1-misses/op") return count_event(fields, "D1mr") + count_event(fields, "D1mw")
  if (figure == "LL-misses/op")
    return count_event(fields, "ILmr") + count_event(fields, "DLmr") + count_event(fields, "DLmw")
  if (figure == "branch-misses/op") return count_event(fields, "Bcm") + count_event(fields, "Bim")
  if (figure == "I1-misses/op") return count_event(fields, "I1mr")
  if (figure == "est-cycles/op") {
    cycles = count_event(fields, "Ir") + 10 * count_event(fields, "I1mr")
    cycles += 10 * count_figure(fields, "L1-misses/op") + 100 * count_figure(fields, "LL-misses/op")
    return cycles + 10 * count_figure(fields, "branch-misses/op")
  }
  return 0
}

function count_figure_names(into) {
  return split("instructions/op L1-misses/op LL-misses/op branch-misses/op I1-misses/op est-cycles/op",
               into, " ")
}

# Six significant digits at most, no trailing zeros, never in exponent form.
function count_shown(v,    digits, text) {
  if (v == 0) return "0"
  digits = 5 - int(log(v) / log(10) + (v < 1 ? -1 : 0))
  if (digits < 0) digits = 0
  if (digits > 6) digits = 6
  text = sprintf("%." digits "f", v)
  if (digits > 0) sub(/\.?0+$/, "", text)
  return text
}
