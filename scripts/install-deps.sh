#!/usr/bin/env bash
# Installs the Debian packages that the build needs beyond the compiler:
# GoogleTest and Google Benchmark, clang with its fuzzing run-time (for the
# fuzz targets), for the companion tool CLI11 (command line), fmt (number
# output), FFTW (road generator) and rsvg-convert (the tool's tests render
# its SVG), and Python 3 with numpy, scipy, pandas, pytest (and its per-test
# time limit) and pybind11 (the
# tests read the tool's files as users do; the Python module is built
# against the interpreter's headers, python3-dev).  As root it installs what is
# missing; as anyone else it prints the apt-get line and fails; `make` then
# says so and builds what it can (the program needs none of these packages).
set -euo pipefail

packages=(cmake g++ pkg-config libgtest-dev libbenchmark-dev libcli11-dev libfmt-dev libfftw3-dev librsvg2-bin clang libclang-rt-dev
  python3 python3-dev python3-numpy python3-scipy python3-pandas python3-pytest python3-pytest-timeout pybind11-dev)
# Road descriptions are read as TOML or JSON.
packages+=(libtomlplusplus-dev nlohmann-json3-dev)
# The independent recomputation of the program's typical pass (tests/program/e2e).
packages+=(python3-mpmath)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg -s "$package" >/dev/null 2>&1; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
