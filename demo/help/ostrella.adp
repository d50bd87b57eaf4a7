<!DOCTYPE DCF>
<vivudovozconfig version="3.2.0">
 <profile>
  <property name="name">ostrella</property>
  <property name="title">Ostrella Help</property>
  <property name="startpage">index.html</property>
  <property name="aboutmenutext">About Ostrella</property>
  <property name="abouturl">about.html</property>
 </profile>
 <dcf ref="index.html" title="Ostrella Client">
  <section ref="login.html" title="Signing in">
   <keyword ref="login.html#server">server</keyword>
   <keyword ref="login.html#password">password</keyword>
   <section ref="login.html#server" title="Choosing the server"/>
   <section ref="login.html#password" title="Passwords"/>
  </section>
  <section ref="data.html" title="Entering data">
   <keyword ref="data.html">record</keyword>
   <keyword ref="data.html#queries">query</keyword>
   <section ref="data.html#queries" title="Queries and reasons"/>
  </section>
  <section ref="reports.html" title="Reports">
   <keyword ref="reports.html">report</keyword>
  </section>
  <section ref="router.chapter.html" title="The fax router">
   <keyword ref="router.chapter.html">fax</keyword>
   <keyword ref="router.chapter.html#identify">identify</keyword>
   <section ref="router.chapter.html#identify" title="Identifying a page"/>
  </section>
 </dcf>
</vivudovozconfig>
