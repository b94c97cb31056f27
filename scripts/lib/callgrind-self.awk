# Each function's self cost in one callgrind dump, as one of the figures of
# scripts/lib/count-figures.awk (prepend that file): prints
# "<cost>\t<function>" for every function whose cost is not 0.
# Set `figure` with -v. Self cost is the sum of a function's cost lines,
# leaving out the line after each calls= line (the inclusive cost of that
# call, which belongs to the callee).
/^events:/ { for (i = 2; i <= NF; i++) column[$i] = i }
# Names are compressed: "(id) name" the first time, in fn= or cfn=, and
# "(id)" after.
function fn_of(text,    id, rest) {
  if (text !~ /^\([0-9]+\)/) return text
  id = substr(text, 1, index(text, ")"))
  rest = substr(text, length(id) + 1)
  sub(/^ /, "", rest)
  if (rest != "") fn_name[id] = rest
  return fn_name[id]
}
/^fn=/ { current = fn_of(substr($0, 4)); next }
/^cfn=/ { fn_of(substr($0, 5)); next }
/^calls=/ { after_call = 1; next }
/^[0-9+*-]/ {
  if (after_call) { after_call = 0; next }
  split($0, fields, /[ \t]+/)
  self[current] += count_figure(fields, figure)
  next
}
{ after_call = 0 }
END { for (f in self) if (self[f] != 0) printf "%.17g\t%s\n", self[f], f }
