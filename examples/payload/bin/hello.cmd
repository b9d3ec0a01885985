@echo Hello from the Qel demo.
