<!DOCTYPE DCF>
<vivudovozconfig version="3.2.0">
 <profile>
  <property name="name">ostrella</property>
  <property name="title">Ostrella Help</property>
  <property name="startpage">index.html</property>
 </profile>
 <DCF ref="index.html" title="Ostrella" icon="logo.png">
  <section ref="login.html" title="Signing in">
   <keyword ref="login.html#pw">password</keyword>
  </section>
 </DCF>
</vivudovozconfig>
