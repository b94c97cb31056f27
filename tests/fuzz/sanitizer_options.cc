// Address-sanitizer settings built into every fuzz target. Targets allocate
// and free a great deal per input; the default quarantine of 256 MiB keeps
// freed memory out of use for so long that nearly every allocation lands on
// a fresh page and faults it in. A smaller quarantine keeps the memory warm
// and still holds freed blocks well past the input that freed them.
//
// Nor does a target record the stack of every allocation and free: taking
// them cost the regular-expression target about 40% of its speed. A finding
// is run once more with them on, for its report (scripts/hardening).
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:malloc_context_size=0";
}
