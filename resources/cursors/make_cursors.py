# Draws the drawing view's cursors (32 x 32, XPM): run it here to remake them.
import os
import math
N=32
def blank(): return [[' ']*N for _ in range(N)]
def shape_to_grid(shape, red=set(), black_extra=set()):
    g=blank()
    for (x,y) in shape:
        if 0<=x<N and 0<=y<N:
            edge=any((x+dx,y+dy) not in shape for dx,dy in ((1,0),(-1,0),(0,1),(0,-1)))
            g[y][x]='#' if edge else '.'
    for (x,y) in black_extra:
        g[y][x]='#'
    # white halo around red
    for (x,y) in red:
        for dx in (-1,0,1):
            for dy in (-1,0,1):
                X,Y=x+dx,y+dy
                if 0<=X<N and 0<=Y<N and g[Y][X]==' ' and (X,Y) not in red: g[Y][X]='.'
    for (x,y) in red: g[y][x]='r'
    return g
def halo(black):
    # black strokes with a white halo
    g=blank()
    for (x,y) in black:
        for dx in (-1,0,1):
            for dy in (-1,0,1):
                X,Y=x+dx,y+dy
                if 0<=X<N and 0<=Y<N: g[Y][X]='.'
    for (x,y) in black: g[y][x]='#'
    return g
def thick_line(x0,y0,x1,y1,w):
    pts=set()
    steps=int(max(abs(x1-x0),abs(y1-y0))*4)+1
    for i in range(steps+1):
        t=i/steps; x=x0+(x1-x0)*t; y=y0+(y1-y0)*t
        for dx in range(-3,4):
            for dy in range(-3,4):
                X,Y=round(x)+dx,round(y)+dy
                if (X+0.0-x)**2+(Y+0.0-y)**2 <= (w/2.0)**2: pts.add((X,Y))
    return pts
def ring(cx,cy,r,w):
    pts=set()
    for y in range(N):
        for x in range(N):
            d=math.hypot(x-cx,y-cy)
            if r-w/2<=d<=r+w/2: pts.add((x,y))
    return pts
def write(name,g,hx,hy):
    lines=['/* XPM */','static const char* %s_cursor[] = {'%name,'"%d %d 4 1 %d %d",'%(N,N,hx,hy),
           '"  c None",','". c #FFFFFF",','"# c #000000",','"r c #D00000",']
    for i,row in enumerate(g):
        lines.append('"%s"%s'%(''.join(row), ',' if i<N-1 else ''))
    lines.append('};')
    open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '%s.xpm' % name),'w').write('\n'.join(lines)+'\n')
# ZOOM: a magnifying glass with a plus in the lens
b=ring(12,12,8,2.2)|thick_line(18,18,28,28,3.6)|{(x,12) for x in range(9,16)}|{(12,y) for y in range(9,16)}
write('zoom',halo(b),12,12)
# LOCATE: four arrows from the centre
b=set()
b|={(x,16) for x in range(4,29)}|{(16,y) for y in range(4,29)}
for i in range(1,5):
    for j in range(-i,i+1):
        b|={(3+i,16+j),(29-i,16+j),(16+j,3+i),(16+j,29-i)}
write('locate',halo(b),16,16)
# PAN: an open hand
hand=set()
for x in range(9,25):
    for y in range(14,27):
        hand.add((x,y))
for fx in (9,13,17,21):
    top={9:7,13:4,17:4,21:7}[fx]
    for x in range(fx,fx+3):
        for y in range(top,14): hand.add((x,y))
hand|=thick_line(10,22,5,15,3.4)
hand-={(24,26),(9,26)}
write('pan',shape_to_grid(hand),16,16)
# DELETE: the arrow with a red cross
arrow=set()
poly=[(1,1),(1,18),(5,14),(8,21),(10.5,20),(7.5,13),(13,13)]
def inside(px,py,poly):
    c=False;n=len(poly)
    for i in range(n):
        x1,y1=poly[i];x2,y2=poly[(i+1)%n]
        if (y1>py)!=(y2>py) and px < (x2-x1)*(py-y1)/(y2-y1)+x1: c=not c
    return c
for y in range(N):
    for x in range(N):
        if inside(x+0.5,y+0.5,poly): arrow.add((x,y))
arrow.add((1,1))
red=thick_line(18,18,28,28,2.6)|thick_line(28,18,18,28,2.6)
write('delete',shape_to_grid(arrow,red),1,1)
