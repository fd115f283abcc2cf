"""The simulated radio module of tools/module-sim.py."""
