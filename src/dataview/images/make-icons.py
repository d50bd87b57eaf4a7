import math
W,H=24,16
fill={'n':'#F4F4F4','f':'#2EB82E','i':'#E03030','p':'#F2D21B','l':'#9A9A9A'}
mark={'n':None,'f':'#FFFFFF','i':'#FFFFFF','p':'#5A3A00','l':'#FFFFFF'}
border='#404040'
T_LET=["#####","..#..","..#..","..#..","..#..","..#..","..#.."]
t_let=["..#..",".###.","..#..","..#..","..#..","..#.#","...#."]
def blank(w=W,h=H): return [[None]*w for _ in range(h)]
def inside(kind,x,y):
    cx,cy=15.5,7.5
    if kind=='r': return 10<=x<=21 and 2<=y<=13
    if kind=='o': return (x-cx)**2+(y-cy)**2<=6.2**2
    return abs(x-cx)+abs(y-cy)<=6.6
def edge(kind,x,y):
    if not inside(kind,x,y): return False
    return any(not inside(kind,x+dx,y+dy) for dx,dy in((1,0),(-1,0),(0,1),(0,-1)))
def markpix(state,x,y):
    if state=='f': return (x,y) in {(12,8),(13,9),(14,10),(15,9),(16,8),(17,7),(18,6),(19,5),(13,8),(14,9),(15,8),(16,7),(17,6),(18,5)}
    if state=='i':
        for d in range(-3,4):
            if (x,y) in {(15+d,7+d),(16+d,7+d),(15+d,8-d),(16+d,8-d)}: return True
        return False
    if state=='p': return (x,y) in {(13,11),(14,10),(15,9),(16,8),(17,7),(18,6),(14,11),(15,10),(16,9),(17,8),(18,7),(13,12)}
    if state=='l': return (x in (13,14) and 4<=y<=11) or (y in (10,11) and 13<=x<=18)
    return False
def letter(img,rows):
    for j,r in enumerate(rows):
        for i,c in enumerate(r):
            if c=='#': img[4+j][1+i]='#1A1A8C'
def status(kind,state,variant):
    img=blank()
    for y in range(H):
        for x in range(W):
            if edge(kind,x,y): img[y][x]=border
            elif inside(kind,x,y):
                img[y][x]=mark[state] if mark[state] and markpix(state,x,y) else fill[state]
    if variant==1: letter(img,T_LET)
    if variant==2: letter(img,t_let)
    return img
def patient(state,variant):
    img=blank()
    for y in range(2,15):
        for x in range(10,21):
            e = x in (10,20) or y in (2,14)
            img[y][x]=border if e else fill[state]
    for y in range(3,14):
        img[y][12]=border
    for y in (5,8,11):
        img[y][9]=border; img[y][10]=border
    if variant==1: letter(img,T_LET)
    if variant==2: letter(img,t_let)
    return img
def circle(kind):
    img=blank(16,16)
    for y in range(16):
        for x in range(16):
            d=(x-7.5)**2+(y-7.5)**2
            if d<=7.3**2:
                img[y][x]='#D01010' if kind=='x' else '#1E8E1E'
    for k in range(-4,5):
        if kind=='x':
            for (x,y) in ((7+k,7+k),(8+k,7+k),(7+k,8-k),(8+k,8-k)):
                if 0<=x<16 and 0<=y<16: img[y][x]='#FFFFFF'
        else:
            for (x,y) in ((7,7+k),(8,7+k),(7+k,7),(7+k,8)):
                img[y][x]='#FFFFFF'
    return img
def xpm(name,img):
    h=len(img); w=len(img[0])
    cols=[]
    for r in img:
        for c in r:
            if c not in cols: cols.append(c)
    chars="abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    m={c:('.' if c is None else chars[i]) for i,c in enumerate(cols)}
    lines=[f'"{w} {h} {len(cols)} 1",']
    for c in cols:
        lines.append(f'"{m[c]} c {"None" if c is None else c}",')
    for i,r in enumerate(img):
        lines.append('"'+''.join(m[c] for c in r)+'"'+(',' if i<h-1 else ''))
    open(name+'.xpm','w').write(f'/* XPM */\nstatic const char *{name}[] = {{\n'+'\n'.join(lines)+'\n};\n')
names=[]
for k in 'rou':
    for s in 'nfipl':
        for v,p in ((0,''),(1,'T_'),(2,'t_')):
            n=f'{p}status_{k}_{s}_xpm'; xpm(n,status(k,s,v)); names.append(n)
for s in 'nfipl':
    for v,p in ((0,''),(1,'T_'),(2,'t_')):
        n=f'{p}patient_{s}_xpm'; xpm(n,patient(s,v)); names.append(n)
xpm('circle_x_xpm',circle('x')); xpm('circle_plus_xpm',circle('+')); xpm('t_none_xpm',blank())
names+=['circle_x_xpm','circle_plus_xpm','t_none_xpm']
# the folder pictures of the site level
def folder(open_):
    img=blank()
    for y in range(3,14):
        for x in range(4,20):
            tab = y<5 and x>9
            if tab: continue
            e = x in (4,19) or y in (3,13) or (y==5 and x>9)
            img[y][x]=border if e else ('#F7D774' if not open_ else '#FBE7A1')
    if open_:
        for x in range(6,21): img[8][x]=border
    return img
xpm('folder_closed_xpm',folder(False)); xpm('folder_open_xpm',folder(True))
names+=['folder_closed_xpm','folder_open_xpm']
q=['<!DOCTYPE RCC>','<RCC version="1.0">','<qresource prefix="/recordtree">']
for n in names: q.append(f'    <file alias="{n}">{n}.xpm</file>')
q+=['</qresource>','</RCC>']
open('recordtree.qrc','w').write('\n'.join(q)+'\n')
print(len(names))
