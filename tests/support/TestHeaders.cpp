// The object that carries the tests' precompiled header (KestrowanTesting.cmake).
