# list
	stray
a
	t
	00:00:04:00
b
	B
	1
	2
	3
	2000
	gfx/logo
	RB
	10
	10:00:00:00
c
	incomplete
