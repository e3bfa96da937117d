# Sourced by sanitize.sh and long_walk.sh: the environment a program of the
# sanitizer build (MOLVRA_SANITIZE=ON) runs in.

# molvra_sanitizer_environment <source dir> <folder for the split
# suppressions>: splits sanitize.supp by the sanitizer that reads each line,
# and exports the sanitizers' options (a report ends its program with a
# failure; leaks are checked at exit). Call before the virtual display starts:
# the GL driver is preloaded for every program started after it.
molvra_sanitizer_environment() {
  local source=$1 folder=$2
  mkdir -p "$folder"
  grep -E '^leak:' "$source/sanitize.supp" >"$folder/lsan.supp" || true
  grep -E '^(undefined|null|alignment|vptr|function|shift|signed-integer-overflow|unsigned-integer-overflow|float-cast-overflow|float-divide-by-zero|integer-divide-by-zero|bounds|enum|bool|return|nonnull-attribute|returns-nonnull-attribute|vla-bound|object-size|pointer-overflow|implicit-[a-z-]*):' \
    "$source/sanitize.supp" >"$folder/ubsan.supp" || true
  grep -E '^(interceptor_name|interceptor_via_fun|interceptor_via_lib|odr_violation):' "$source/sanitize.supp" \
    >"$folder/asan.supp" || true
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=$folder/asan.supp"
  export LSAN_OPTIONS="suppressions=$folder/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$folder/ubsan.supp"
  # The web pages draw without a GPU.
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-gpu-compositing}"
}

# molvra_keep_gl_driver: preloads the software GL driver so that it stays
# loaded to the end of each program. Unloaded when a window's display
# closes, the blocks its globals hold look leaked, with nameless stacks.
# Call after the virtual display has started (the display itself needs no
# driver).
molvra_keep_gl_driver() {
  local driver
  driver=/usr/lib/$(gcc -print-multiarch 2>/dev/null)/dri/swrast_dri.so
  if [ -f "$driver" ]; then
    export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
  fi
}
