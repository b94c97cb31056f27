# Reads a file of scripts/count lines, refusing anything else: every
# non-blank line is a benchmark's name, its iteration count and the six
# figures as numbers with their units in scripts/count's order, once per
# name. Line endings of either kind are accepted. Prepend
# scripts/lib/count-figures.awk.
#
# read_count_lines(file, label, value, iterations, names, line_text) fills
# value[name, figure], iterations[name], names[1..n] in file order and
# line_text[name], and returns n; on bad input it prints one message per
# fault, "<label> line <k>: <what>", to standard error and returns -1.

function count_line_fault(label, k, what) {
  print "check-counts: " label " line " k ": " what > "/dev/stderr"
  count_lines_bad = 1
}

function read_count_lines(file, label, value, iterations, names, line_text,
                          line, k, n, nf, f, i, nfigures, figures, name, status) {
  nfigures = count_figure_names(figures)
  count_lines_bad = 0
  n = 0
  k = 0
  while ((status = (getline line < file)) > 0) {
    k++
    sub(/\r$/, "", line)
    if (line ~ /^[ \t]*$/) continue
    nf = split(line, f, /[ \t]+/)
    name = f[1]
    if (name !~ /^Benchmark[A-Za-z0-9_]*$/) {
      count_line_fault(label, k, "not a count line: " line)
      continue
    }
    if (name in iterations) {
      count_line_fault(label, k, name " is counted twice")
      continue
    }
    if (nf != 2 + 2 * nfigures) {
      count_line_fault(label, k, name " has " nf " fields, not " 2 + 2 * nfigures \
                       " (its name, its iterations and six figures with their units)")
      continue
    }
    if (f[2] !~ /^[1-9][0-9]*$/) {
      count_line_fault(label, k, name ": iteration count '" f[2] "' is not a whole number")
      continue
    }
    for (i = 1; i <= nfigures; i++) {
      if (f[2 + 2 * i] != figures[i]) {
        count_line_fault(label, k, name ": '" f[2 + 2 * i] "' where " figures[i] " belongs")
        break
      }
      if (f[1 + 2 * i] !~ /^[0-9]+(\.[0-9]+)?$/) {
        count_line_fault(label, k, name ": " figures[i] " '" f[1 + 2 * i] "' is not a number")
        break
      }
    }
    if (i <= nfigures) continue
    names[++n] = name
    iterations[name] = f[2]
    line_text[name] = line
    for (i = 1; i <= nfigures; i++) value[name, figures[i]] = f[1 + 2 * i]
  }
  close(file)
  if (status < 0) {
    print "check-counts: cannot read " label " " file > "/dev/stderr"
    return -1
  }
  if (!count_lines_bad && n == 0) {
    print "check-counts: no count lines in the " label > "/dev/stderr"
    return -1
  }
  return count_lines_bad ? -1 : n
}
