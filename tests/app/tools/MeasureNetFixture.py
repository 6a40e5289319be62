import networkx as nx, math, random
random.seed(7)
W,H=5,4
pos={}
for j in range(H):
  for i in range(W):
    pos[j*W+i]=(i*100+random.randint(-20,20), j*100+random.randint(-20,20))
arcs=[]
for j in range(H):
  for i in range(W):
    n=j*W+i
    if i+1<W and random.random()<0.85: arcs.append((n,n+1))
    if j+1<H and random.random()<0.85: arcs.append((n,n+W))
    if i+1<W and j+1<H and random.random()<0.3: arcs.append((n,n+W+1))
# polylines: middle vertex bent for some arcs
polys=[]
for k,(a,b) in enumerate(arcs):
  pa,pb=pos[a],pos[b]
  pts=[pa]
  if k%3==0:
    pts.append(((pa[0]+pb[0])/2+random.randint(-15,15),(pa[1]+pb[1])/2+random.randint(-15,15)))
  pts.append(pb)
  polys.append(pts)
G=nx.MultiGraph()
for (a,b),pts in zip(arcs,polys):
  L=sum(math.dist(pts[i],pts[i+1]) for i in range(len(pts)-1))
  G.add_edge(a,b,weight=L)
pairs=[(0,19),(4,15),(2,17),(10,9),(0,0)]
print("const std::vector<std::vector<_FPOINT>> kMeasureNetArcs = {")
for pts in polys: print("  {"+", ".join("{%g, %g, 0}"%p for p in pts)+"},")
print("};")
print("struct MeasureRouteCase { _FPOINT from, to; double length; };")
print("const MeasureRouteCase kMeasureRoutes[] = {")
for a,b in pairs:
  try: L=nx.shortest_path_length(G,a,b,weight='weight')
  except nx.NetworkXNoPath: L=-1
  print("  {{%g, %g, 0}, {%g, %g, 0}, %.9f},"%(pos[a]+pos[b]+(L,)))
print("};")
