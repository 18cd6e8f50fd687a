.PHONY: run test asan
run test asan:
	./build.sh $@
