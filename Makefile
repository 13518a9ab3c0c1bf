# The two commands of the README, the benchmarks and the checked builds.
BUILD ?= build
JOBS ?= $(shell nproc)
# Seconds each fuzz target runs in make fuzz-run.
FUZZ_TIME ?= 600

.PHONY: all deps configure build program run test bench strict clang sanitize tsan fuzz fuzz-run clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Every build of the program folder speaks the user's language, started
# with `make run` or directly.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/language-from-locale $(BUILD)/program

# The program alone: the tests and benchmarks are built by `make test`.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zk_program
	@scripts/language-from-locale $(BUILD)/program

run: program
	cd $(BUILD)/program && ./zentrika40

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every benchmark offscreen, then the large boards as users build them once
# more in a real X window.
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@set -e; for b in $(BUILD)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/bench/bench_scale --benchmark_filter=User

# The warning builds: everything (program, tests, benchmarks) with warnings
# as errors (cmake option ZK_WERROR=ON), each in a folder of its own: the
# distribution's gcc as a user's build runs it, and clang, whose tests are
# run as well.
strict: deps
	@cmake -S . -B build-strict -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_WERROR=ON >/dev/null
	@cmake --build build-strict -j $(JOBS)

clang:
	@ZK_FUZZ=1 scripts/install-deps
	@cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZK_WERROR=ON >/dev/null
	@cmake --build build-clang -j $(JOBS)
	cd build-clang && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The tests of the threaded parts built with ThreadSanitizer: serial
# lines, serial-port objects, the multimedia timer, serial devices and the COM
# components, the transports, the serial modules, the TCP links, DDE, the LCD, the front
# panel's web link, the e-mail component's mail worker, the meters' frame
# window and request delay, the Modbus workers and the browser component's
# page requests, the UDP client, the network modules with their models and
# the web-server add-on with its pages in a browser, the TCP servers' flood,
# the HID panel's reader, the sensor bus's worker and the check that a race
# of ours is still reported (test suites named to match TSAN_TESTS).
TSAN_MODULES = VModul|LineADC|KolterUSB|SensorSystems|LabInstruments|FramedIO|ComDeviceRows|Wettersensor|SerRelais|ModuleRows|M232|Intelligent|ByteCommand|ComBoards
TSAN_TESTS ?= Hostile|Midi|Serial|Comm|Transport|MMTimer|ComInterface|COM_D|$(TSAN_MODULES)|TcpLink|Dde|Lcd|WebLink|EmailTest|FrameWindow|DMMInterface|Modbus|SensorMeters|SegmentMeters|RangeMeters|CodedMeters|MeterRequest|MeterRun|BrowserComponent|UdpClient|Ravlin|SelectRavlin|GarloNet|PindleNet|FreqNet|AuxNet|AvrNetIo|TeracomAgent|WebServerTest|WebAddOnProgram|HttpRequest|ElvBat|HidTest|EasyBus|RoboInterface|Mardo|Kalvo|ThreadCheck|TcpServer|BrowserTest
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_hardware_framework test_hardware_links test_platform test_panel_framework test_components_system test_drivers_instruments test_drivers_vendors test_panel_instruments test_webaddon zentrika-webserver
	cd build-tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/common/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The fuzz targets of tests/fuzz as libFuzzer binaries (clang), and a run of
# each for FUZZ_TIME seconds that adds what it finds to a work folder.
fuzz:
	@ZK_FUZZ=1 scripts/install-deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_all

fuzz-run: fuzz
	@for f in build-fuzz/tests/fuzz/fuzz_*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  name=$${f##*/fuzz_}; mkdir -p build-fuzz/work/$$name; \
	  QT_QPA_PLATFORM=offscreen $$f -max_total_time=$(FUZZ_TIME) -artifact_prefix=build-fuzz/work/ \
	    build-fuzz/work/$$name tests/fuzz/corpus/$$name || exit 1; \
	done

clean:
	rm -rf $(BUILD)
