.PHONY: run test slow asan
run test slow asan:
	./build.sh $@
