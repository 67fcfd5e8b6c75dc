# The end-to-end harness: the real quova under its own X server, window manager, session bus and
# accessibility bus, driven through its accessibility tree as a screen reader sees it.
